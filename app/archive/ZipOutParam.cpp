#include "app/archive/ZipOutParam.h"

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"

using namespace tw::core;

namespace tw::archive {

namespace {
const wchar_t* SectionOf(std::int32_t side) { return side == 1 ? L"UNCOMPRESS" : L"COMPRESS"; }
const wchar_t* DirKeyOf(std::int32_t side) { return side == 1 ? L"outPutDir_uncompress" : L"outPutDir_compress"; }
const wchar_t* TypeKeyOf(std::int32_t side) {
  return side == 1 ? L"outPutDirType_uncompress" : L"outPutDirType_compress";
}
}  // namespace

void ZipOutParam::Load(std::int32_t side) {
  outputDirType = 0;
  const std::wstring folder = GetDataDir() + L"moudle-zip";
  CreateFolderPath(folder);
  SetFile(folder + L"/config_zip.ini");
  this->side = side;
  SetSection(SectionOf(side));
  outputDir = GetString(DirKeyOf(side), outputDir);
  outputDirType = GetInt(TypeKeyOf(side), 0);
  // A custom choice without a folder (one too long to be kept reads as
  // missing) is the default choice.
  if (outputDirType == 1 && outputDir.empty()) outputDirType = 0;
}

void ZipOutParam::Save() {
  SetSection(SectionOf(side));
  // A failed write is not reported; the next dialog then shows the default.
  WriteInt(TypeKeyOf(side), outputDirType);
  WriteString(DirKeyOf(side), outputDir);
}

}  // namespace tw::archive
