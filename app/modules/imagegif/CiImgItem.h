#pragma once
// One picture of the image list. A plain value: copies are independent. An
// item holds no open file (a long list would run out of descriptors); what
// reads the picture opens it when it needs it.
#include <cstdint>
#include <string>

namespace tw::modules::imagegif {

struct CiImgItem {
  std::wstring path;            // full source path; the key in the list
  std::wstring name;            // file name with extension
  std::wstring previewPath;     // reserved preview of a camera RAW picture, else empty
  std::wstring sizeText;        // source size, set when the information is read
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::wstring dimensionText;   // "%d*%d"
  double progress = 0;          // 0 to 1
  int status = -2;              // -2 not processed, -3 queued, -1 compressing, 0 failed, 1 done
  int actionState = 1;          // the row's button: 1 start, 0 cancel, -1 run again
  std::uint64_t outputSize = 0;
  std::wstring outputSizeText;
  int resultCode = 0;
  std::wstring resultText;
  std::wstring outputPath;
  int infoLoaded = 0;           // 1 once the picture information was read
  std::wstring format;          // lower-case extension, then the library's format name

  // Fills the item for a newly added file.
  void SetPath(const std::wstring& fullPath);
  // Deletes the preview file.
  void CloseFile();
};

}  // namespace tw::modules::imagegif
