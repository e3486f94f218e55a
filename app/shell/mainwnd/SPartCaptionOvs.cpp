#include "app/shell/mainwnd/SPartCaptionOvs.h"

#include "app/core/CProductServiceLoader.h"
#include "app/core/UpdateCheck.h"
#include "app/shell/WindowMessages.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "platform/ui/SMenuEx.h"
#include "platform/ui/Scale.h"
#include "platform/win/Messages.h"

SPartCaptionOvs::SPartCaptionOvs(SDlgMain& main, tw::ui::SWindow* part) : main_(main), part_(part) {}

void SPartCaptionOvs::OnInit() {
  if (!part_) return;
  if (auto* menu = part_->FindChildByName(L"btn_menu")) {
    menu->SubscribeEvent(tw::ui::kEvtCmd, [this](tw::ui::EventArgs& e) {
      ShowMenu();
      e.handled = true;
      return true;
    });
  }
  if (auto* title = part_->FindChildByName(L"text_title")) title->SetWindowText(L"TollwickZip");
  main_.SetTitle(L"TollwickZip");
}

void SPartCaptionOvs::ShowMenu() {
  auto* button = part_ ? part_->FindChildByName(L"btn_menu") : nullptr;
  if (!button) return;
  tw::ui::SMenuEx menu;
  if (!menu.LoadMenu(menuRes_)) return;
  const tw::ui::Rect r = button->GetWindowRect();
  const tw::ui::Rect win = main_.GetWindowRect();
  const int scale = main_.GetScale();
  const tw::ui::Point at{win.left + r.left, win.top + r.bottom + tw::ui::ScaleByDpi(10, scale)};
  menu.TrackPopupMenu(main_.GetHwnd(), at, scale);
}

bool SPartCaptionOvs::OnCommand(int id) {
  if (id == kCmdSoftwareGuide) {
    std::wstring url = GetProductService().GetConfigValue(L"jcurl");
    if (url.empty()) url = std::wstring(kProductSite) + L"zip/help.html";
    OpenWebPage(url);
    return true;
  }
  if (id == kCmdCheckForUpdates) {
    if (CheckForUpdate(nullptr, GetProductService().GetConfigValue(L"AppServerUrl"), true)) {
      closingForUpdate_ = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    return true;
  }
  return false;
}
