#include "app/modules/imagegif/CiCmpsParam.h"

#include "app/core/TextUtil.h"
#include "app/modules/imagegif/CiImgFormatTable.h"
#include "platform/base/KnownFolders.h"

namespace {
constexpr int kJpgRowId = 28;
}

CiCmpsParam::CiCmpsParam() : format(DefaultFormat()), outputDir(DefaultOutputDir()) {
  formatName = format.EXT;
  formatExt = format.ext;
  formatId = format.id;
}

std::wstring CiCmpsParam::DefaultOutputDir() {
  const std::string desktop = tw::DesktopDir();
  if (desktop.empty()) return {};
  return Utf8ToWide(desktop) + L"/";
}

CiImgFormat CiCmpsParam::DefaultFormat() {
  for (const CiImgFormat& row : CiImgFormatTable::GetInstance().GetFormats()) {
    if (row.id == kJpgRowId) return row;
  }
  return CiImgFormat{kJpgRowId, L"jpg", L"JPG", 1, 1};
}
