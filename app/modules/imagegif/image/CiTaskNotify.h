#pragma once
// The record an image task hands to the page with UM_IMG_INFO_LOADED,
// UM_IMG_FILE_STARTED and UM_IMG_FILE_DONE. The messages are sent, so the
// task keeps the record until the page has handled it.
#include <string>

namespace tw::modules::imagegif {

// Results of a compression report besides 0 (success).
inline constexpr int kImgTaskNotListed = -1;     // the item left the list, or no output name was free
inline constexpr int kImgTaskFailed = -99999;    // the compressor failed; the text says why

struct CiTaskNotify {
  std::wstring path;
  std::wstring outputPath;
  std::wstring text;
  int cancelled = 0;
  int result = 0;
};

}  // namespace tw::modules::imagegif
