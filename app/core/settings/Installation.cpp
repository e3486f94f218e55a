/*
 * Names the program's data folder under the common application data path and checks that the
 * folder and its config.ini exist. Installing is handed to the platform step.
 */
#include "app/core/settings/Installation.h"

#include <sys/stat.h>

#include "app/core/files/AppFolders.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "platform/system/DataInstall.h"

namespace tw::core {

std::wstring CSrvProduct::GetConfigPath() const {
  std::wstring path = GetCommonAppDataPath();
  if (path.empty()) return {};
  path += L"TWZip";
  NormalizeFolderPath(path);
  return path + L"config.ini";
}

bool CheckInstallation() {
  std::wstring folder = GetCommonAppDataPath();
  if (folder.empty()) return false;
  folder += L"TWZip";
  const auto os = ToOsPath(folder);
  struct stat st{};
  // stat must succeed and report a directory: a folder path with no OS form, or a plain file of
  // that name, counts as not installed.
  if (!os || ::stat(os->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return PathExists(CSrvProduct().GetConfigPath());
}

bool InstallForCurrentUser() { return tw::InstallDataFolder(); }

}  // namespace tw::core
