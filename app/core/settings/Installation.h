#pragma once
// Whether the program is installed for this user: its data folder exists and
// holds "config.ini". The installation step itself is tw::InstallDataFolder.
#include <string>

namespace tw::core {

class CSrvProduct {
 public:
  virtual ~CSrvProduct() = default;
  // The program's main settings file: "config.ini" in the data folder.
  std::wstring GetConfigPath() const;
};

bool CheckInstallation();
// Runs the installation step for this user; true when the data folder and
// its "config.ini" exist afterwards.
bool InstallForCurrentUser();

}  // namespace tw::core
