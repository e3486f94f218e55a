#pragma once
// The program's side of the advertising library: it registers as the
// manager's listener and sends status reports as "adStatus('...')" web
// scripts (code 20002) to the bound script window. The main window binds
// none, so a status changes nothing on screen.
#include <string>

#include "app/core/maker/CBLLAdvertiseMgrLoader.h"
#include "platform/win/WinTypes.h"

namespace tw::core {

class CBLLAdvertiseUI : public IBLLAdvertiseMgrInterface {
 public:
  explicit CBLLAdvertiseUI(std::string libraryFolder = {});
  virtual ~CBLLAdvertiseUI();

  // Loads the library (ending the process when it or an export is missing)
  // and registers this object with the manager.
  void Start();
  void OnAdStatus(const wchar_t* status) override;
  virtual void BindScript(tw::HWND window);

 private:
  tw::HWND scriptWindow = nullptr;
  IBLLAdvertiseMgr* manager = nullptr;
  CBLLAdvertiseMgrLoader loader;
};

}  // namespace tw::core
