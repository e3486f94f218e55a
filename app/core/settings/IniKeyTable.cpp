/*
 * Helpers for settings tables: the fallback output folder, and binding a settings file.
 */
#include "app/core/settings/IniKeyTable.h"

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"

namespace tw::core {

std::wstring DefaultOutputFolder() {
  const std::wstring desktop = GetDesktopDir();
  // An empty desktop path stays empty instead of becoming a lone "/".
  return desktop.empty() ? desktop : desktop + L"/";
}

void BindSettingsFile(CFileIni& ini, const std::wstring& file) {
  if (CreateFolderPath(GetParentPath(file))) ini.SetFile(file);
}

}  // namespace tw::core
