#include "app/core/settings/GlobalSetting.h"

#include <algorithm>

#include "app/core/files/AppFolders.h"

namespace tw::core {

std::wstring GlobalSettingPath() {
  const std::wstring dir = GetDataDir();
  return dir.empty() ? std::wstring() : dir + L"config.ini";
}

GlobalSetting& GlobalSetting::Instance() {
  static GlobalSetting instance;
  return instance;
}

GlobalSetting::GlobalSetting()
    : archivePatterns{L"*.zip",    L"*.rar",   L"*.7z",   L"*.tar",  L"*.wim",   L"*.bz2",   L"*.gz",
                      L"*.xz",     L"*.apfs",  L"*.ar",   L"*.arj",  L"*.cab",   L"*.cpio",  L"*.cramfs",
                      L"*.dmg",    L"*.ext",   L"*.fat",  L"*.gpt",  L"*.hfs",   L"*.ihex",  L"*.iso",
                      L"*.lzh",    L"*.lzma",  L"*.mbr",  L"*.nsis", L"*.ntfs",  L"*.qcow2", L"*.rpm",
                      L"*.squashfs", L"*.udf", L"*.uefi", L"*.vdi",  L"*.vhd",   L"*.vhdx",  L"*.vmdk",
                      L"*.xar",    L"*.z",     L"*.jar",  L"*.001",  L"*.z01",   L"*.crx"} {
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
