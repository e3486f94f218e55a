#pragma once
// The main window's bottom bar: links to the product page and to customer
// support, the version, and the update button when a newer version is known.
#include <functional>
#include <string>

#include "app/core/files/DesktopOpen.h"
#include "app/ui/parts/ISCtrlPartHandler.h"

namespace tw::shell {

class SDlgMain;

// The fixed addresses of the product web site.
inline constexpr wchar_t kProductSite[] = L"https://www.tollwickzip.com/";

class SPartBottomOvs : public ui::ISCtrlPartHandler {
 public:
  explicit SPartBottomOvs(SDlgMain& main);
  void OnInit() override;
  void OnCommand(tw::UINT, tw::UINT, tw::LPARAM) override {}
  tw::LRESULT OnUserMessage(tw::UINT, tw::WPARAM, tw::LPARAM) override { return 0; }
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  void OpenProductPage();
  // Opens the contact page with `open` (the desktop's browser); where it
  // cannot be opened, a message box gives the user its address.
  static void OpenContactPage(const std::function<bool(const std::wstring&)>& open = core::OpenWebPage);
  // Posts the update check to the main window (the caption bar runs it).
  bool RequestUpdateCheck();

  // The update button shows when the latest version compares greater than
  // this build's version digits ("207" for 2.0.7) as plain text.
  static bool ShowsUpdate(const std::wstring& latestVersion);

 private:
  SDlgMain& main_;
};

}  // namespace tw::shell
