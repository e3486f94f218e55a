/*
 * Builds the default compression settings from the jpg row of the format table, copying its name,
 * extension and id into the matching fields, with the default output folder.
 */
#include "app/modules/imagegif/CiCmpsParam.h"

#include "app/core/settings/IniKeyTable.h"
#include "app/modules/imagegif/CiImgFormatTable.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {
constexpr int kJpgRowId = 28;
}

CiCmpsParam::CiCmpsParam() : format(DefaultFormat()), outputDir(DefaultOutputFolder()) {
  formatName = format.EXT;
  formatExt = format.ext;
  formatId = format.id;
}

CiImgFormat CiCmpsParam::DefaultFormat() {
  for (const CiImgFormat& row : CiImgFormatTable::GetInstance().GetFormats()) {
    if (row.id == kJpgRowId) return row;
  }
  // Holds the same values as the table's jpg row, for when no row has id 28.
  return CiImgFormat{kJpgRowId, L"jpg", L"JPG", 1, 1};
}

}  // namespace tw::modules::imagegif
