/*
 * Hosts a web page from ui::WebPage inside an element. OnInitFinished creates the page with cookie
 * and storage paths from the data folder, then loads the "url" attribute. Geometry is turned into
 * page zoom and pixel size by ScaleFactor, and OnPaint draws the page's cairo surface scaled back
 * down. Input and focus are passed to the page. Each load result is reported twice: a
 * UM_WEBVIEW_RESULT message posted to the host window, and an EventWkeNotify on the element.
 * Addresses that are not local files are timed on the host's frame timeline; when time runs out
 * the page is stopped, a timeout is reported, and the result that follows the stop is swallowed.
 */
#include "app/ui/controls/web/SWkeWebkit.h"

#include <cairo.h>

#include <cmath>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/AttrValues.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/ui/text/UiText.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {
namespace {

// Cookies and local storage live in the data folder: the cookie jar is
// "cookie.dat", the engine's other website data a folder beside it.
ui::WebPageSettings WebViewPageSettings() {
  std::wstring data = GetDataDir();
  ui::WebPageSettings s;
  // An empty data folder, or one that cannot be created, gives default settings with an empty
  // cookieFile; OnInitFinished then makes no page and every load fails at once.
  if (data.empty() || !CreateFolderPath(data)) return s;
  s.cookieFile = ui::Narrow(data + L"cookie.dat");
  s.dataFolder = ui::Narrow(data + L"webview");
  s.cacheFolder = ui::Narrow(data + L"webview/cache");
  s.background = {0, 0, 0, 0};  // the element paints its own background under the page
  return s;
}

}  // namespace

SWkeWebkit::~SWkeWebkit() {
  // Unregisters from the host's timeline before the page goes, so the host stops calling
  // OnNextFrame on this element.
  StopWatch();
  page_.reset();
}

void SWkeWebkit::OnInitFinished() {
  // Set before Load, so any later "url" attribute loads at once instead of waiting for creation.
  created_ = true;
  SetAttribute(L"focusable", L"1");
  ui::WebPageSettings settings = WebViewPageSettings();
  if (!settings.cookieFile.empty()) page_ = ui::WebPage::Create(*this, settings);
  SyncPageGeometry();
  Load();
}

ui::AttrResult SWkeWebkit::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (ui::IEquals(name, L"url")) {
    // With url_changeLoad on, setting the address already set does nothing; otherwise every set
    // reloads once created.
    if (changeLoad_ && value == url_) return ui::AttrResult::Ok;
    url_ = std::wstring(value);
    // While the layout is still being read, creation loads it.
    if (created_) Load();
    return ui::AttrResult::Ok;
  }
  if (ui::IEquals(name, L"url_changeLoad")) {
    int v = 0;
    // A value that is not an integer is refused and leaves the previous setting.
    if (TakeInt(value, v) != ui::AttrResult::Ok) return ui::AttrResult::Refused;
    changeLoad_ = v != 0;
    return ui::AttrResult::Ok;
  }
  if (ui::IEquals(name, L"corner")) {
    Invalidate();
    return TakeInt(value, corner_);
  }
  return SWindow::OnAttribute(name, value);
}

void SWkeWebkit::Load() {
  if (url_.empty()) return;
  if (!page_) {
    // No engine: the load fails at once, as a load the engine could not do.
    Report(kResultFailed, kCodeLoadFailed);
    return;
  }
  if (!ui::IEquals(std::wstring_view(url_).substr(0, 8), L"file:///")) StartWatch();
  page_->Load(url_);
}

void SWkeWebkit::StartWatch() {
  frames_ = 0;
  watching_ = true;
  WatchFrames();
}

void SWkeWebkit::WatchFrames() {
  ui::SHostWnd* host = GetHost();
  // Nothing to do if the host is the one already registered, or if both are null; a changed host
  // is unregistered from the old one first.
  if (host == timelineHost_) return;
  if (timelineHost_) timelineHost_->UnregisterTimelineHandler(this);
  timelineHost_ = nullptr;
  // A host's frames run on its window's timer (or a virtual clock): an
  // address from the layout waits for the window to be shown.
  const bool ticks = host && (host->GetHwnd() || (App() && App()->WindowSystem().HasVirtualClock()));
  if (!ticks) return;
  timelineHost_ = host;
  host->RegisterTimelineHandler(this);
}

LRESULT SWkeWebkit::ProcessSwndMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Retries the registration that waited for the host window to exist.
  if (msg == WM_SHOWWINDOW && watching_) WatchFrames();
  return SWindow::ProcessSwndMessage(msg, wParam, lParam);
}

void SWkeWebkit::StopWatch() {
  frames_ = 0;
  watching_ = false;
  if (timelineHost_) timelineHost_->UnregisterTimelineHandler(this);
  timelineHost_ = nullptr;
}

void SWkeWebkit::OnNextFrame() {
  if (!page_ || !watching_ || url_.empty()) return;
  OutputDebugText(FormatLocalTime(L"%.4d%.2d%.2d %.2d-%.2d-%.2d.%.3d") + L" " +
                  tw::FormatWide(L"%s,%s", L"SOUI::SWkeWebkit::UrlOverTimeCounterRun", url_.c_str()) + L"\r\n");
  ++frames_;
  // Each frame counts as 10 ms, so the timeout comes after kTimeOutMs / 10 frames.
  if (frames_ * 10 < kTimeOutMs) return;
  // Set before Stop, so the load result that the stop produces is dropped and only the timeout is
  // reported.
  suppressNextResult_ = true;
  StopWatch();
  page_->Stop();
  Report(kResultTimedOut, kCodeTimedOut);
}

bool SWkeWebkit::SwallowResult() {
  // One-shot: it swallows a single result and then lets the next ones through.
  if (!suppressNextResult_) return false;
  suppressNextResult_ = false;
  return true;
}

void SWkeWebkit::Report(int result, int code) {
  // The message is posted only when the host has a window, while the event always fires. The
  // result is widened through LPARAM, so it is sign-extended into WPARAM.
  if (ui::SHostWnd* host = GetHost(); host && host->GetHwnd()) {
    tw::PostMessage(host->GetHwnd(), UM_WEBVIEW_RESULT, static_cast<WPARAM>(static_cast<LPARAM>(result)),
                    static_cast<LPARAM>(GetHandle()));
  }
  Notify(code);
}

void SWkeWebkit::Notify(int code) {
  EventWkeNotify evt;
  evt.code = code;
  FireEvent(evt);
}

// --- the page's reports ---------------------------------------------------------

void SWkeWebkit::OnNewWindow() { Notify(kCodeNewWindow); }

void SWkeWebkit::OnLoadFinished(bool succeeded) {
  if (SwallowResult()) return;
  // Every finished load ends the timeout watch, whether it succeeded or failed.
  StopWatch();
  if (succeeded) {
    Report(kResultSucceeded, kCodeLoadSucceeded);
  } else {
    Report(kResultFailed, kCodeLoadFailed);
  }
}

// A part of the page that cannot be loaded fails the whole load.
void SWkeWebkit::OnResourceFailed() { OnLoadFinished(false); }

void SWkeWebkit::OnRepainted() {
  Invalidate();
  Notify(kCodeRepainted);
}

void SWkeWebkit::OnUrlChanged(const std::wstring& url) {
  pageUrl_ = url;
  Notify(kCodeUrlChanged);
}

void SWkeWebkit::OnContentSize(ui::Size) {
  const ui::LayoutParams& lp = GetLayoutParams();
  // Content size matters only when the width or height wraps its content; the host relayout then
  // asks MeasureContent.
  if (lp.width.mode != ui::SizeMode::Wrap && lp.height.mode != ui::SizeMode::Wrap) return;
  if (ui::SHostWnd* host = GetHost()) host->UpdateLayout();
}

void SWkeWebkit::OnScriptMessage(const std::wstring& message) {
  if (scriptHandler_) scriptHandler_(message);
}

void SWkeWebkit::RunScript(std::wstring_view script, ui::WebPage::ScriptDone done) {
  if (page_) {
    page_->RunScript(script, std::move(done));
  } else if (done) {
    // Without a page the callback runs at once, reporting failure with an empty result.
    done(false, L"");
  }
}

// --- geometry and painting ------------------------------------------------------

double SWkeWebkit::ScaleFactor() const {
  // Worked case: DPI 150 at the host window's centre with element scale 100 gives factor 1.5.
  // SyncPageGeometry then sets zoom 1.5 and turns a 200x100 client into a 300x150 page. A DPI of
  // zero or less falls back to 100.
  int dpi = 100;
  if (ui::UiApp* app = App()) {
    ui::Rect r = GetHost() ? GetHost()->GetWindowRect() : ui::Rect{};
    dpi = app->WindowSystem().DpiPercentAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  return static_cast<double>(dpi > 0 ? dpi : 100) / GetScale();
}

void SWkeWebkit::SyncPageGeometry() {
  if (!page_) return;
  const double factor = ScaleFactor();
  const ui::Rect client = GetClientRect();
  page_->SetZoom(factor * GetScale() / 100.0);
  page_->Resize({static_cast<int>(std::lround(client.Width() * factor)),
                 static_cast<int>(std::lround(client.Height() * factor))});
}

void SWkeWebkit::LayoutChildren(const ui::Rect& area) {
  SWindow::LayoutChildren(area);
  SyncPageGeometry();
}

void SWkeWebkit::OnScaleChanged(int scale) {
  SWindow::OnScaleChanged(scale);
  SyncPageGeometry();
}

ui::Size SWkeWebkit::MeasureContent(int widthHint) {
  // An empty content size falls back to the base measure. Otherwise page pixels are divided by the
  // factor, so 300x150 becomes 200x100 at factor 1.5.
  if (!page_ || page_->GetContentSize() == ui::Size{}) return SWindow::MeasureContent(widthHint);
  const double factor = ScaleFactor();
  ui::Size content = page_->GetContentSize();
  return {static_cast<int>(std::lround(content.cx / factor)), static_cast<int>(std::lround(content.cy / factor))};
}

void SWkeWebkit::OnPaint(ui::Canvas& canvas) {
  const ui::Rect client = GetClientRect();
  // Save and Restore keep the clip and the cairo transform below local to this paint.
  canvas.Save();
  if (corner_ > 0) {
    canvas.ClipRoundRect(client, corner_);
  } else {
    canvas.ClipRect(client);
  }
  DrawBackground(canvas);
  if (cairo_surface_t* surface = page_ ? page_->Surface() : nullptr) {
    cairo_t* cr = canvas.Cairo();
    const double factor = ScaleFactor();
    cairo_translate(cr, client.left, client.top);
    // Undoes the factor used in SyncPageGeometry, so the larger page surface fills exactly the
    // client rectangle.
    cairo_scale(cr, 1.0 / factor, 1.0 / factor);
    cairo_set_source_surface(cr, surface, 0, 0);
    // At 1:1 the pixels are copied unfiltered; at any other factor they are smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr), factor == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  }
  canvas.Restore();
}

// --- input ----------------------------------------------------------------------

ui::Point SWkeWebkit::ToPage(ui::Point pt) const {
  const ui::Rect client = GetClientRect();
  const double factor = ScaleFactor();
  // Inverse of painting: client-relative element points are scaled up by the factor. At factor
  // 1.5, a point 10,20 from the client corner becomes 15,30 on the page.
  return {static_cast<int>(std::lround((pt.x - client.left) * factor)),
          static_cast<int>(std::lround((pt.y - client.top) * factor))};
}

void SWkeWebkit::Mouse(ui::WebMouse kind, ui::WebButton button, ui::Point pt, unsigned keys) {
  // Presses take focus, so keys typed afterwards reach the page.
  if (kind == ui::WebMouse::Down || kind == ui::WebMouse::DoubleClick) SetFocus();
  if (page_) page_->Mouse(kind, button, ToPage(pt), keys);
}

void SWkeWebkit::OnLButtonDown(ui::Point pt, unsigned keys) {
  Mouse(ui::WebMouse::Down, ui::WebButton::Left, pt, keys);
}
void SWkeWebkit::OnLButtonUp(ui::Point pt, unsigned keys) { Mouse(ui::WebMouse::Up, ui::WebButton::Left, pt, keys); }
void SWkeWebkit::OnLButtonDblClk(ui::Point pt, unsigned keys) {
  Mouse(ui::WebMouse::DoubleClick, ui::WebButton::Left, pt, keys);
}
void SWkeWebkit::OnRButtonDown(ui::Point pt, unsigned keys) {
  Mouse(ui::WebMouse::Down, ui::WebButton::Right, pt, keys);
}
void SWkeWebkit::OnRButtonUp(ui::Point pt, unsigned keys) { Mouse(ui::WebMouse::Up, ui::WebButton::Right, pt, keys); }
void SWkeWebkit::OnMouseMove(ui::Point pt, unsigned keys) {
  Mouse(ui::WebMouse::Move, ui::WebButton::None, pt, keys);
}

bool SWkeWebkit::OnMouseWheel(ui::Point pt, int delta) {
  // Without a page the wheel goes to the base element.
  return page_ ? page_->Wheel(ToPage(pt), delta, 0) : SWindow::OnMouseWheel(pt, delta);
}

void SWkeWebkit::OnMouseLeave() {
  SWindow::OnMouseLeave();
  if (page_) page_->MouseLeave();
}

bool SWkeWebkit::OnKeyDown(UINT key, unsigned modifiers) {
  // Keys and characters the page does not handle fall through to the base element.
  if (page_ && page_->Key(key, modifiers)) return true;
  return SWindow::OnKeyDown(key, modifiers);
}

bool SWkeWebkit::OnChar(wchar_t ch) {
  if (page_ && page_->Char(ch)) return true;
  return SWindow::OnChar(ch);
}

void SWkeWebkit::OnSetFocus() {
  // Focus changes are passed on so the page can show or hide its caret.
  if (page_) page_->Focus(true);
}

void SWkeWebkit::OnKillFocus() {
  if (page_) page_->Focus(false);
}

}  // namespace tw::ui
