#pragma once
// The process-wide settings: "config.ini" in the data folder, section
// "PUBLIC". Loaded once at start-up and written only by the settings dialog
// on the UI thread; a job copies what its worker needs when it starts.
#include <string>
#include <vector>

#include "app/core/settings/CFileIni.h"

namespace tw::core {

class GlobalSetting : public CFileIni {
 public:
  static GlobalSetting& Instance();

  void Load();
  void Save();

  std::vector<std::wstring> archivePatterns;
  int doubleclickfile = 1;  // 0 extract next to the archive, 1 open the preview
  bool doneOpenFile = true;
  bool doneCreatDir = false;
  bool haveFileRelation = false;
  bool videoHw = true;
  // The Office pages would admit the legacy formats with these; nothing sets them.
  bool acceptDoc = false;
  bool acceptXls = false;
  bool acceptPpt = false;

  GlobalSetting(const GlobalSetting&) = delete;
  GlobalSetting& operator=(const GlobalSetting&) = delete;
  ~GlobalSetting() override;

 private:
  GlobalSetting();
};

// "config.ini" in the data folder.
std::wstring GlobalSettingPath();

}  // namespace tw::core
