#pragma once
// "wkeWebkit": the web-view element. This build has no web engine, so the
// element never loads a page: it keeps its attributes ("url",
// "url_changeLoad", "corner") so layouts and callers work, paints its
// background inside the rounded corners, answers script calls with
// kNotAvailable, and reports an address it was asked to load as a failed
// load (EventWkeNotify code 2 and UM_WEBVIEW_RESULT -9999 to the host
// window, whose lParam is the element's handle).
#include <string>

#include "platform/ui/SWindow.h"

namespace tw::shell {

struct EventWkeNotify : ui::EventArgs {
  EventWkeNotify() : EventArgs(ui::kEvtWkeNotify, L"on_wkenotify") {}
  int code = 0;
};

class SWkeWebkit : public ui::SWindow {
 public:
  static constexpr int kCodeLoadFailed = 2;
  static constexpr int kResultFailed = -9999;
  static constexpr const wchar_t* kNotAvailable = L"not available";

  const std::wstring& GetUrl() const { return url_; }
  int GetCorner() const { return corner_; }
  // Runs a script in the page: there is none, so the answer is kNotAvailable.
  std::wstring RunScript(std::wstring_view script);
  bool WantsChars() const override { return true; }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(ui::Canvas& canvas) override;

 private:
  void Load();
  std::wstring url_;
  bool changeLoad_ = false;
  int corner_ = 0;
};

}  // namespace tw::shell
