#pragma once
// The main window's caption bar: fills "part_caption" from its layout, shows
// the product name, and opens the caption menu from "btn_menu". Its commands
// come back to the main window as WM_COMMAND; the bar runs the software
// guide (1) and the update check (4).
#include <string>

#include "platform/ui/SWindow.h"
#include "platform/win/WinTypes.h"

class SDlgMain;

class SPartCaptionOvs {
 public:
  SPartCaptionOvs(SDlgMain& main, tw::ui::SWindow* part);
  void SetMenuResource(std::wstring menu) { menuRes_ = std::move(menu); }
  void OnInit();
  // True when the bar took the command.
  bool OnCommand(int id);
  // Set once the update check has started the updater: the main window then
  // closes without its question.
  bool IsClosingForUpdate() const { return closingForUpdate_; }
  void ShowMenu();

 private:
  SDlgMain& main_;
  tw::ui::SWindow* part_;
  std::wstring menuRes_ = L"LAYOUTGLOBAL:menu_caption_ovs";
  bool closingForUpdate_ = false;
};
