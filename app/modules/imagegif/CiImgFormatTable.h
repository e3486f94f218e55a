#pragma once
// The image module's vocabulary: the picture formats with what the picture
// library reads and writes, and the names of the compression modes and
// quality levels. One object for the process, built on first use.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/modules/imagegif/CiImgFormat.h"

namespace tw::modules::imagegif {

class CiImgFormatTable {
 public:
  static CiImgFormatTable& GetInstance();

  const std::vector<CiImgFormat>& GetFormats();
  std::vector<CiImgFormat> GetWritableFormats();
  std::vector<CiImgFormat> GetReadableFormats();
  // An index without a name yields an empty name.
  std::wstring GetModeName(int index);
  std::wstring GetQualityName(int index);

  CiImgFormatTable(const CiImgFormatTable&) = delete;
  CiImgFormatTable& operator=(const CiImgFormatTable&) = delete;

 private:
  CiImgFormatTable();

  std::once_flag formatsOnce_;
  std::vector<CiImgFormat> formats_;
  std::mutex namesMutex_;
  // guarded by namesMutex_
  std::map<int, std::wstring> modeNames_;
  std::map<int, std::wstring> qualityNames_;
};

}  // namespace tw::modules::imagegif
