/*
 * Moves one CiCmpsParam record between record_ and the IMGPARAM section of an ini file. Load
 * starts from the defaults, overrides each field the file holds, then resolves the saved extension
 * to a writable format row. Save writes each field back, storing the ratio as a whole percent.
 */
#include "app/modules/imagegif/CiFileArgCmps.h"

#include <cmath>
#include <cstdint>

#include "app/core/files/AppFolders.h"
#include "app/core/settings/IniKeyTable.h"
#include "app/modules/imagegif/CiImgFormatTable.h"
#include "platform/base/NumberParse.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {

constexpr wchar_t kSection[] = L"IMGPARAM";

// Rounds to the nearest whole percent: 0.333 becomes 33, so a saved ratio comes back as 0.33.
int WholePercent(double fraction) { return static_cast<int>(std::lround(fraction * 100.0)); }

}  // namespace

std::wstring CiFileArgCmps::DefaultPath() { return GetDataDir() + L"module-image/config_img.ini"; }

void CiFileArgCmps::Load() {
  CiCmpsParam p;
  if (p.outputDir.empty()) p.outputDir = DefaultOutputFolder();
  SetSection(kSection);
  p.outputDir = GetString(L"dir", p.outputDir);
  p.outputType = GetInt(L"outputType", p.outputType);
  p.formatExt = GetString(L"format", p.formatExt);
  p.mode = GetInt(L"mode", p.mode);
  p.fast_quality = GetInt(L"fast_quality", p.fast_quality);
  p.ratio_quality = GetInt(L"ratio_quality", p.ratio_quality);
  // The file holds a percent, so 75 becomes 0.75. A missing key falls back to the default 1.0,
  // passed in as 100.
  p.ratio_size = GetInt(L"ratio_size", WholePercent(p.ratio_size)) / 100.0;
  p.pixel_width = GetInt(L"pixel_width", p.pixel_width);
  p.pixel_height = GetInt(L"pixel_height", p.pixel_height);
  const std::wstring filesize = GetString(L"filesize", L"");
  // The value is read as text, parsed as a 64-bit number, then narrowed to the 32-bit field. An
  // absent or empty value keeps 204800.
  if (!filesize.empty()) p.filesize = static_cast<std::uint32_t>(static_cast<std::uint64_t>(tw::WToI64(filesize)));

  // Only writable rows count, so an unknown or read-only extension such as svg, or gif, which is
  // neither, falls back to the jpg row. All four format fields are then set from that one row.
  CiImgFormat row = CiCmpsParam::DefaultFormat();
  for (const CiImgFormat& writable : CiImgFormatTable::GetInstance().GetWritableFormats()) {
    if (writable.ext == p.formatExt) {
      row = writable;
      break;
    }
  }
  p.format = row;
  p.formatId = row.id;
  p.formatExt = row.ext;
  p.formatName = row.EXT;
  record_ = p;
}

bool CiFileArgCmps::Save() {
  if (filePath.empty()) return false;
  SetSection(kSection);
  const CiCmpsParam& p = record_;
  // Every key is attempted; a failed write makes the whole save fail.
  bool ok = WriteString(L"dir", p.outputDir);
  ok = WriteString(L"format", p.formatExt) && ok;
  ok = WriteInt(L"outputType", p.outputType) && ok;
  ok = WriteInt(L"mode", p.mode) && ok;
  ok = WriteInt(L"fast_quality", p.fast_quality) && ok;
  ok = WriteInt(L"ratio_quality", p.ratio_quality) && ok;
  ok = WriteInt(L"ratio_size", WholePercent(p.ratio_size)) && ok;
  ok = WriteInt(L"pixel_width", p.pixel_width) && ok;
  ok = WriteInt(L"pixel_height", p.pixel_height) && ok;
  ok = WriteInt(L"filesize", static_cast<int>(p.filesize)) && ok;
  return ok;
}

}  // namespace tw::modules::imagegif
