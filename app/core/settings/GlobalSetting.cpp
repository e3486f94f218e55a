#include "app/core/settings/GlobalSetting.h"

#include "app/core/files/AppFolders.h"
#include "app/core/files/ArchiveExtensions.h"

namespace tw::core {

std::wstring GlobalSettingPath() {
  const std::wstring dir = GetDataDir();
  return dir.empty() ? std::wstring() : dir + L"config.ini";
}

GlobalSetting& GlobalSetting::Instance() {
  static GlobalSetting instance;
  return instance;
}

GlobalSetting::GlobalSetting() {
  // The picker of the extract dialog shows the names its intake takes.
  for (const std::wstring& extension : ArchiveExtensions()) archivePatterns.push_back(L"*." + extension);
  SetFile(GlobalSettingPath());
}

GlobalSetting::~GlobalSetting() = default;

void GlobalSetting::Load() {
  SetSection(L"PUBLIC");
  doubleclickfile = GetInt(L"doubleclickfile", doubleclickfile);
  doneOpenFile = GetBool(L"doneOpenFile", true);
  doneCreatDir = GetBool(L"doneCreatDir", true);
  haveFileRelation = GetBool(L"haveFileRelation", false);
  if (static_cast<unsigned>(doubleclickfile) > 1) doubleclickfile = 1;
  videoHw = GetBool(L"videoHw", videoHw);
}

void GlobalSetting::Save() {
  SetSection(L"PUBLIC");
  // Each write stands alone; a failed one leaves the stored value as it was.
  WriteBool(L"doneOpenFile", doneOpenFile);
  WriteBool(L"doneCreatDir", doneCreatDir);
  WriteInt(L"doubleclickfile", doubleclickfile);
  WriteBool(L"haveFileRelation", haveFileRelation);
  WriteBool(L"videoHw", videoHw);
}

}  // namespace tw::core
