#pragma once
// One row of the picture format table.
#include <string>

namespace tw::modules::imagegif {

struct CiImgFormat {
  int id = 0;
  std::wstring ext;  // lower case, without the dot: "jpg"
  std::wstring EXT;  // the same in capitals: "JPG"
  int readable = 0;  // 1 when the picture library reads the format
  int writable = 0;  // 1 when the picture library writes the format
};

}  // namespace tw::modules::imagegif
