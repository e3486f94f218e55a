#pragma once
// The main window's bottom bar: links to the product page and to customer
// support, the version, and the update button when a newer version is known.
#include <string>

#include "platform/ui/SWindow.h"

class SDlgMain;

// The fixed addresses of the product web site.
inline constexpr wchar_t kProductSite[] = L"https://www.tollwickzip.com/";

class SPartBottomOvs {
 public:
  SPartBottomOvs(SDlgMain& main, tw::ui::SWindow* part);
  void OnInit();
  void OpenProductPage();
  void OpenContactPage();
  // Posts the update check to the main window (the caption bar runs it).
  bool RequestUpdateCheck();

  // The update button shows when the latest version compares greater than
  // this build's "207" as plain text.
  static bool ShowsUpdate(const std::wstring& latestVersion);

 private:
  SDlgMain& main_;
  tw::ui::SWindow* part_;
};

// Opens a web address with the desktop's default handler; false on failure.
bool OpenWebPage(const std::wstring& url);
