#pragma once
// What the extract job is told of each item, and its answer.
#include <cstdint>
#include <string>

namespace tw::archive {

struct ExtractItemData {
  std::wstring name;  // cleaned file name; empty for a folder
  std::wstring path;  // cleaned path inside the archive, "/"-separated
  bool isFolder = false;
  std::uint32_t index = 0;  // the item's index in the archive it is read from
};

enum ExtractItemDecision {
  Skip = 0,          // not extracted
  ExtractAlone = 1,  // at once, alone, into the temporary folder (phase 0)
  TempGroup = 2,     // with the temporary group, after all items were asked (phase 2)
  OutputGroup = 3,   // with the output group, straight into the output folder (phase 1)
};

}  // namespace tw::archive
