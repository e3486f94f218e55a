/*
 * Keeps a list of part-window handles that the host offers unhandled messages to, installs and
 * removes the program's tooltip manager as a message filter of the host, and turns monitor, DPI
 * and display changes into scale and size changes. Every scale path ends in OnScaleChanged, which
 * sets the host's scale before moving the window, so the move uses the rescaled size. All state
 * lives in the host reference, the handle list and the tooltip pointer.
 */
#include "app/ui/windows/WindowBaseCore.h"

#include <algorithm>

#include "app/ui/windows/SMgrTooltip.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"

namespace tw::ui {

using tw::ui::Rect;
using tw::ui::SWindow;

// The manager leaves the host's filter list before this object goes, even when
// RemoveTooltipManager was never called; an earlier call makes this one do nothing because the
// pointer is already null.
CWindowBaseCore::~CWindowBaseCore() { RemoveTooltipManager(); }

void CWindowBaseCore::AddPartWindow(SWindow* part) {
  // Handles, not pointers, are kept, so a part destroyed later is found missing by FromHandle
  // instead of being touched. A part added twice is stored twice and can be offered a message
  // twice.
  if (part) parts_.push_back(part->GetHandle());
}

void CWindowBaseCore::RemovePartWindow(SWindow* part) {
  // std::erase drops every copy of the handle, so one call undoes any number of additions.
  if (part) std::erase(parts_, part->GetHandle());
}

bool CWindowBaseCore::IsOfferedToParts(tw::UINT msg, tw::WPARAM wParam) {
  // The host's own timers for element timers and the timeline start here.
  constexpr tw::WPARAM kToolkitTimers = 0x7FFF0000;
  // Timers at or above kToolkitTimers stay with the host, and UM_SETSCALE is left out although it
  // is at or above WM_USER, because the host handles it itself.
  return msg == tw::WM_COPYDATA || msg == tw::WM_COMMAND || (msg == tw::WM_TIMER && wParam < kToolkitTimers) ||
         (msg >= tw::WM_USER && msg != tw::ui::UM_SETSCALE);
}

bool CWindowBaseCore::OfferToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (!IsOfferedToParts(msg, wParam)) return false;
  bool handled = false;
  ForwardToParts(msg, wParam, lParam, &handled);
  return handled;
}

bool CWindowBaseCore::OnSharedMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case tw::ui::WM_DISPLAYCHANGE:
      OnDisplayChange(lParam);
      host_.SetMsgHandled(false);  // the default handling goes on
      return true;
    case tw::ui::WM_DPICHANGED:
      OnDpiChanged(wParam, lParam);
      return true;
    case kWmEnable:
      host_.EnableWindow(wParam != 0);
      return true;
    default:
      return false;
  }
}

tw::LRESULT CWindowBaseCore::ForwardToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam, bool* handled) {
  // handled is optional; when given it starts false, so the caller sees false when no part marks
  // the message.
  if (handled) *handled = false;
  // A part's handler may add or remove parts while it runs.
  std::vector<int> parts = parts_;
  // The loop runs over the copy, so a part added during the loop is not offered this message and a
  // removed one is skipped by the null check below.
  for (int h : parts) {
    SWindow* part = SWindow::FromHandle(h);
    if (!part) continue;
    bool marked = false;
    part->SendSwndMessage(msg, wParam, lParam, &marked);
    // The first part that marks the message ends the walk; later parts never see it.
    if (marked) {
      if (handled) *handled = true;
      break;
    }
  }
  return 0;
}

void CWindowBaseCore::InstallTooltipManager() {
  if (tooltip_) return;
  tooltip_ = std::make_shared<SMgrTooltip>(host_);
  host_.SetToolTip(tooltip_);
  host_.AddMessageFilter(tooltip_.get());
}

void CWindowBaseCore::RemoveTooltipManager() {
  if (!tooltip_) return;
  host_.RemoveMessageFilter(tooltip_.get());
  // The host's tooltip is cleared only while it is still this manager, so one set by other code
  // stays in place.
  if (host_.GetToolTip() == tooltip_) host_.SetToolTip(nullptr);
  tooltip_.reset();
}

unsigned GetDpiScalePercent(tw::HWND window) {
  auto* host = tw::ui::SHostWnd::FromHwnd(window);
  auto* app = tw::ui::UiApp::Current();
  // A window that is not a toolkit host, or no current app, falls back to 100 percent.
  if (!host || !app) return 100;
  Rect r = host->GetWindowRect();
  int percent = app->WindowSystem().DpiPercentAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return percent > 0 ? static_cast<unsigned>(percent) : 100;
}

void CWindowBaseCore::ApplyMonitorScale() {
  int scale = tw::ui::ScaleStepOf(static_cast<int>(GetDpiScalePercent(host_.GetHwnd())));
  int old = host_.GetScale();
  if (scale == old) return;
  Rect r = host_.GetWindowRect();
  // Example: a 400 by 300 window at (100, 100) going from scale 100 to 150 becomes 600 by 450
  // about its centre (300, 250), so its new top-left is (0, 25).
  int w = r.Width() * scale / old;
  int h = r.Height() * scale / old;
  int left = (r.left + r.right) / 2 - w / 2;
  int top = (r.top + r.bottom) / 2 - h / 2;
  // Only the rectangle's top-left is used later, because OnScaleChanged takes the size from the
  // host after rescaling.
  OnScaleChanged(scale, {left, top, left + w, top + h});
}

void CWindowBaseCore::OnDpiChanged(tw::WPARAM wParam, tw::LPARAM lParam) {
  // The high word of wParam is the new DPI, turned into a percent by integer division: 144 DPI
  // gives 144 * 100 / 96 = 150, 120 gives 125; that percent then goes through ScaleStepOf.
  int scale = tw::ui::ScaleStepOf(static_cast<int>((wParam >> 16) & 0xFFFF) * 100 / 96);
  const auto* suggested = reinterpret_cast<const Rect*>(lParam);
  OnScaleChanged(scale, suggested ? *suggested : host_.GetWindowRect());
}

void CWindowBaseCore::OnScaleChanged(int scale, const Rect& rect) {
  if (host_.GetScale() == scale) return;
  // The host's scale message rescales the tree and keeps the window's size in
  // proportion, at least its layout size.
  host_.SetScale(scale);
  // The size is read after SetScale, so the window takes the rescaled size and not the size of
  // rect.
  tw::ui::Size s = host_.GetSize();
  host_.MoveWindow(rect.left, rect.top, s.cx, s.cy);
}

void CWindowBaseCore::OnDisplayChange(tw::LPARAM lParam) {
  // lParam's low word is the new screen width and its high word the height.
  int screenW = static_cast<int>(lParam & 0xFFFF);
  int screenH = static_cast<int>((lParam >> 16) & 0xFFFF);
  tw::ui::Size layout = host_.GetLayoutSize(host_.GetScale());
  // A zero layout size in either direction means there is nothing to grow back to.
  if (layout.cx == 0 || layout.cy == 0) return;
  Rect r = host_.GetWindowRect();
  if (r.Height() >= layout.cy) return;
  // Example: layout 800 by 600, window 700 by 400, screen 1024 by 500: the window becomes min(800,
  // 1024) = 800 wide and min(600, 500) = 500 high; a window already 900 wide would keep 900.
  int w = r.Width() < layout.cx ? std::min(layout.cx, screenW) : r.Width();
  int h = std::min(layout.cy, screenH);
  host_.MoveWindow(r.left, r.top, w, h);
}

}  // namespace tw::ui
