#pragma once
// "wkeWebkit": the web-view element. Each element owns one off-screen web
// page (ui::WebPage) made when the element is created: it feeds the page its
// size, mouse, wheel, keys and focus, paints the page's pixels inside its
// rounded corners, and reports what the page does as EventWkeNotify codes
// and as UM_WEBVIEW_RESULT to the host window (wParam the result, lParam the
// element's handle). A non-local load that neither ends nor fails within
// 3100 animation frames is stopped and reported as timed out; the stopped
// load's own late result is swallowed once.
//
// Scale factor: the screen's DPI percentage over the element's scale.
// Element pixels times the factor are the page's pixels; the page is zoomed
// by the DPI, so it looks the same size as the rest of the window.
//
// Without an engine the element keeps its attributes, paints its background
// and reports every load it is asked for as failed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/web/WebPage.h"

namespace tw::ui {

struct EventWkeNotify : ui::EventArgs {
  EventWkeNotify() : EventArgs(ui::kEvtWkeNotify, L"on_wkenotify") {}
  int code = 0;
};

class SWkeWebkit : public ui::SWindow, public ui::ITimelineHandler, private ui::IWebPageClient {
 public:
  enum Code {
    kCodeNewWindow = 0,
    kCodeLoadSucceeded = 1,
    kCodeLoadFailed = 2,
    kCodeUrlBegin = 3,
    kCodeUrlEnd = 4,
    kCodeRepainted = 5,
    kCodeUrlChanged = 6,
    kCodeTimedOut = 7,
  };
  static constexpr int kResultSucceeded = 0;
  static constexpr int kResultFailed = -9999;
  static constexpr int kResultTimedOut = -9998;
  // Frames of 10 ms a page may take: 31 seconds.
  static constexpr int kTimeOutMs = 31000;

  SWkeWebkit() = default;
  ~SWkeWebkit() override;

  const std::wstring& GetUrl() const { return url_; }
  int GetCorner() const { return corner_; }
  bool HasPage() const { return page_ != nullptr; }
  // The address the page shows now (it may differ from "url" after redirects
  // and links).
  const std::wstring& GetPageUrl() const { return pageUrl_; }
  // Runs a script in the page; `done` gets whether it ran and its value as
  // text (false at once without a page).
  void RunScript(std::wstring_view script, ui::WebPage::ScriptDone done);
  // What the page posts to window.webkit.messageHandlers.twzip.
  void SetScriptHandler(std::function<void(const std::wstring&)> handler) { scriptHandler_ = std::move(handler); }
  // The screen's DPI percentage over the element's scale.
  double ScaleFactor() const;
  bool WantsChars() const override { return true; }
  void OnNextFrame() override;

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnInitFinished() override;
  void OnPaint(ui::Canvas& canvas) override;
  void LayoutChildren(const ui::Rect& area) override;
  ui::Size MeasureContent(int widthHint) override;
  void OnScaleChanged(int scale) override;
  void OnLButtonDown(ui::Point pt, unsigned keys) override;
  void OnLButtonUp(ui::Point pt, unsigned keys) override;
  void OnLButtonDblClk(ui::Point pt, unsigned keys) override;
  void OnRButtonDown(ui::Point pt, unsigned keys) override;
  void OnRButtonUp(ui::Point pt, unsigned keys) override;
  void OnMouseMove(ui::Point pt, unsigned keys) override;
  bool OnMouseWheel(ui::Point pt, int delta) override;
  void OnMouseLeave() override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  bool OnChar(wchar_t ch) override;
  LRESULT ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnSetFocus() override;
  void OnKillFocus() override;

 private:
  // ui::IWebPageClient
  void OnNewWindow() override;
  void OnLoadFinished(bool succeeded) override;
  void OnResourceFailed() override;
  void OnResourceBegin() override { Notify(kCodeUrlBegin); }
  void OnResourceEnd() override { Notify(kCodeUrlEnd); }
  void OnRepainted() override;
  void OnUrlChanged(const std::wstring& url) override;
  void OnContentSize(ui::Size size) override;
  void OnScriptMessage(const std::wstring& message) override;

  void Load();
  void StartWatch();
  // Counts the host's animation frames once they run.
  void WatchFrames();
  void StopWatch();
  // True when a stopped load's result is due and swallowed now.
  bool SwallowResult();
  void Report(int result, int code);
  void Notify(int code);
  void SyncPageGeometry();
  ui::Point ToPage(ui::Point pt) const;
  void Mouse(ui::WebMouse kind, ui::WebButton button, ui::Point pt, unsigned keys);

  std::unique_ptr<ui::WebPage> page_;
  bool created_ = false;
  std::wstring url_;
  bool changeLoad_ = false;
  int corner_ = 0;
  std::wstring pageUrl_;
  std::int64_t frames_ = 0;
  bool watching_ = false;
  bool suppressNextResult_ = false;
  ui::SHostWnd* timelineHost_ = nullptr;
  std::function<void(const std::wstring&)> scriptHandler_;
};

}  // namespace tw::ui
