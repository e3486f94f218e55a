/*
 * Sets up the caption bar and handles the two commands it owns. It registers the main window as an
 * owner for modal dialogs, wires "btn_menu" to a popup menu anchored below that button, and sets
 * the title text. When the update check starts the updater, closingForUpdate_ is set before
 * WM_CLOSE is posted, so the main window can close without asking its question.
 */
#include "app/shell/mainwnd/SPartCaptionOvs.h"

#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/net/UpdateCheck.h"
#include "app/core/ui/WindowMessages.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/ui/controls/SMenuEx.h"
#include "platform/ui/paint/Scale.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

SPartCaptionOvs::SPartCaptionOvs(SDlgMain& main) : main_(main) {}

void SPartCaptionOvs::OnInit() {
  // While a modal dialog is open the main window takes no input.
  CDlgRecallMgr::Instance().AddOwnerWindow(main_.GetHwnd());
  if (auto* menu = FindChildByName(L"btn_menu")) {
    menu->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs& e) {
      ShowMenu();
      e.handled = true;
      return true;
    });
  }
  if (auto* title = FindChildByName(L"text_title")) title->SetWindowText(L"TollwickZip");
  main_.SetTitle(L"TollwickZip");
}

void SPartCaptionOvs::ShowMenu() {
  auto* button = FindChildByName(L"btn_menu");
  if (!button) return;
  tw::ui::SMenuEx menu;
  if (!menu.LoadMenu(menuRes_)) return;
  const tw::ui::Rect r = button->GetWindowRect();
  const tw::ui::Rect win = main_.GetWindowRect();
  const int scale = main_.GetScale();
  // The button rectangle is relative to the window, so the window origin is added to it. The menu
  // opens 10 units below the button's bottom edge, scaled for the window's DPI.
  const tw::ui::Point at{win.left + r.left, win.top + r.bottom + tw::ui::ScaleByDpi(10, scale)};
  menu.TrackPopupMenu(main_.GetHwnd(), at, scale);
}

void SPartCaptionOvs::OnCommand(tw::UINT code, tw::UINT id, tw::LPARAM) {
  // Only code 0, which covers menu items and posted commands, is handled; control notifications
  // pass through untouched.
  if (code != 0) return;
  if (id == kCmdSoftwareGuide) {
    std::wstring url = GetProductService().GetConfigValue(L"jcurl");
    // When the configuration has no "jcurl" value, the help page on the product site is used.
    if (url.empty()) url = std::wstring(kProductSite) + L"zip/help.html";
    OpenWebPage(url);
    partWnd->SetMsgHandled(true);
    return;
  }
  if (id == kCmdCheckForUpdates) {
    if (CheckForUpdate(nullptr, GetProductService().GetConfigValue(L"AppServerUrl"), true)) {
      // Set before the close is posted, so that the close handler already sees it.
      closingForUpdate_ = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    // The command counts as handled whether or not the updater started.
    partWnd->SetMsgHandled(true);
  }
}

}  // namespace tw::shell
