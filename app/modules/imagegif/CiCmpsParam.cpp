#include "app/modules/imagegif/CiCmpsParam.h"

#include "app/core/files/AppFolders.h"
#include "app/modules/imagegif/CiImgFormatTable.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {
constexpr int kJpgRowId = 28;
}

CiCmpsParam::CiCmpsParam() : format(DefaultFormat()), outputDir(DefaultOutputDir()) {
  formatName = format.EXT;
  formatExt = format.ext;
  formatId = format.id;
}

std::wstring CiCmpsParam::DefaultOutputDir() {
  const std::wstring desktop = GetDesktopDir();
  return desktop.empty() ? desktop : desktop + L"/";
}

CiImgFormat CiCmpsParam::DefaultFormat() {
  for (const CiImgFormat& row : CiImgFormatTable::GetInstance().GetFormats()) {
    if (row.id == kJpgRowId) return row;
  }
  return CiImgFormat{kJpgRowId, L"jpg", L"JPG", 1, 1};
}

}  // namespace tw::modules::imagegif
