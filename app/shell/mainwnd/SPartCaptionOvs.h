#pragma once
// The main window's caption bar: fills "part_caption" from its layout, shows
// the product name, and opens the caption menu from "btn_menu". Its commands
// come back to the main window as WM_COMMAND; the bar runs the software
// guide (1) and the update check (4).
#include <string>

#include "app/ui/parts/ISCtrlPartHandler.h"
#include "platform/win/WinTypes.h"

namespace tw::shell {

class SDlgMain;

class SPartCaptionOvs : public ui::ISCtrlPartHandler {
 public:
  explicit SPartCaptionOvs(SDlgMain& main);
  void SetMenuResource(std::wstring menu) { menuRes_ = std::move(menu); }
  void OnInit() override;
  // Menu and posted commands (code 0): 1 the software guide, 4 the update
  // check; others are left to the next part.
  void OnCommand(tw::UINT code, tw::UINT id, tw::LPARAM control) override;
  tw::LRESULT OnUserMessage(tw::UINT, tw::WPARAM, tw::LPARAM) override { return 0; }
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  // Set once the update check has started the updater: the main window then
  // closes without its question.
  bool IsClosingForUpdate() const { return closingForUpdate_; }
  void ShowMenu();

 private:
  SDlgMain& main_;
  std::wstring menuRes_ = L"LAYOUTGLOBAL:menu_caption_ovs";
  bool closingForUpdate_ = false;
};

}  // namespace tw::shell
