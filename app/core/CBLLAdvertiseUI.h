#pragma once
// The program's side of the advertising library: it registers as the
// manager's listener and forwards status reports to a bound script sink as
// "adStatus('...')" web scripts (code 20002). The main window binds no
// sink, so a status changes nothing on screen.
#include <functional>
#include <string>

#include "app/core/CBLLAdvertiseMgrLoader.h"

class CBLLAdvertiseUI : public IBLLAdvertiseMgrInterface {
 public:
  static constexpr int kAdStatusScript = 20002;
  // Delivers a web script (code, script) to the window that runs scripts;
  // true when it was taken.
  using ScriptSink = std::function<bool(int, const std::wstring&)>;

  explicit CBLLAdvertiseUI(std::string libraryFolder = {});
  virtual ~CBLLAdvertiseUI();

  // Loads the library (ending the process when it or an export is missing)
  // and registers this object with the manager.
  void Start();
  void OnAdStatus(const wchar_t* status) override;
  virtual void BindScript(ScriptSink sink);

 private:
  ScriptSink scriptSink;
  IBLLAdvertiseMgr* manager = nullptr;
  CBLLAdvertiseMgrLoader loader;
};
