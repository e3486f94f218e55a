#pragma once
// The image compression settings: edited by the settings panel, saved in
// "config_img.ini" and copied into every compression task.
#include <cstdint>
#include <string>

#include "app/modules/imagegif/CiImgFormat.h"

namespace tw::modules::imagegif {

struct CiCmpsParam {
  CiCmpsParam();

  int mode = 0;  // 0 fast compression, 1 compress by ratio, 2 fixed pixel, 3 fixed size
  CiImgFormat format;           // chosen output row; loaded and saved, does not steer compression
  std::wstring formatName;      // EXT of the chosen row
  std::wstring formatExt;       // ext of the chosen row; saved as "format"
  int formatId = 28;
  int outputType = 0;           // 0 next to each source, 1 into outputDir
  std::wstring outputDir;       // saved as "dir"
  int fast_quality = 0;         // mode 0: 0 normal, 1 maximum, 2 original quality
  int ratio_quality = 30;       // mode 1: strength 1 to 100
  double ratio_size = 1.0;      // mode 1: size factor (the file holds percent)
  int pixel_width = 100;        // mode 2
  int pixel_height = 100;       // mode 2
  std::uint32_t filesize = 204800;  // mode 3: bytes

  // The jpg row of the format table.
  static CiImgFormat DefaultFormat();
};

}  // namespace tw::modules::imagegif
