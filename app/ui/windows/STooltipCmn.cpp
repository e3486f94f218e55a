/*
 * Keeps a process-wide, mutex-guarded set of live tooltip windows that the interface's constructor
 * and destructor fill and empty, and builds the common tooltip on it. UpdateTip stores the
 * element, rectangle and prepared text and creates the window owned by the element's host.
 * RelayEvent turns the host's mouse input into a show timer or an immediate hide. OnClock shows
 * the tip when that timer fires and arms the hide timer. ShowTip sizes the window to its layout
 * and places it before showing.
 */
#include "app/ui/windows/STooltipCmn.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "app/core/ui/WindowMessages.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"

using namespace tw::core;

namespace tw::ui {

namespace {
// Construction, destruction and IsAlive all touch the set, so each takes this mutex.
std::mutex gTipsMutex;
std::set<const ITooltipWindow*>& LiveTips() {  // guarded by gTipsMutex
  static std::set<const ITooltipWindow*> tips;
  return tips;
}
}  // namespace

ITooltipWindow::ITooltipWindow() {
  std::lock_guard lock(gTipsMutex);
  LiveTips().insert(this);
}

ITooltipWindow::~ITooltipWindow() {
  std::lock_guard lock(gTipsMutex);
  LiveTips().erase(this);
}

bool ITooltipWindow::IsAlive(const ITooltipWindow* tip) {
  std::lock_guard lock(gTipsMutex);
  return LiveTips().count(tip) != 0;
}

STooltipCmn::STooltipCmn(std::wstring layoutName, int showDelay)
    : SDlgBaseWnd(std::move(layoutName)), showDelay_(showDelay) {
  ownTooltipManager_ = false;
}

STooltipCmn::~STooltipCmn() { DestroyWindow(); }

bool STooltipCmn::EnsureWindow(tw::HWND owner) {
  if (GetHwnd()) return true;
  auto* ownerHost = tw::ui::SHostWnd::FromHwnd(owner);
  // Without a toolkit owner, the scale falls back to 100.
  if (!Create(owner, ownerHost ? ownerHost->GetScale() : 100)) return false;
  SetTitle(L"template_stooltipcmn");
  // Timer ticks reach OnClock only from the point the window exists.
  clock_.Attach(*this, [this](tw::UINT_PTR id) { OnClock(id); });
  return true;
}

bool STooltipCmn::PreTranslateMessage(tw::HWND, tw::UINT, tw::WPARAM, tw::LPARAM) {
  // The host relays every input message to its tooltip itself.
  return false;
}

void STooltipCmn::UpdateTip(int elementHandle, const tw::ui::Rect& rect, const std::wstring& text, int scale) {
  tipId_ = elementHandle;
  rect_ = rect;
  text_ = PrepareText(text);
  // The element's host, when the handle still resolves, becomes the owner for creation and the
  // base for screen coordinates.
  if (auto* element = tw::ui::SWindow::FromHandle(elementHandle)) {
    if (auto* host = element->GetHost()) hostHwnd_ = host->GetHwnd();
  }
  if (!EnsureWindow(hostHwnd_)) return;
  SetScale(scale);
  // A tip already on screen is refreshed at once; a hidden one waits for hovering.
  if (IsVisible()) ShowTip();
}

void STooltipCmn::ClearTip() {
  tipId_ = 0;
  HideTip();
}

tw::ui::Point STooltipCmn::ToScreen(tw::HWND host, tw::ui::Point client) const {
  auto* h = tw::ui::SHostWnd::FromHwnd(host);
  if (!h) return client;
  tw::ui::Rect r = h->GetWindowRect();
  return {client.x + r.left, client.y + r.top};
}

void STooltipCmn::RelayEvent(tw::HWND hwnd, tw::UINT msg, tw::WPARAM, tw::LPARAM lParam) {
  using namespace tw::ui;
  if (!GetHwnd()) return;
  // The low and high 16 bits of lParam are the signed client x and y; a low half of 0xFFFF gives x
  // = -1.
  Point pt{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
  switch (msg) {
    case WM_MOUSEMOVE:
      // An empty rectangle counts as inside, so with no element bounds every move can arm the tip.
      if (rect_.IsEmpty() || rect_.Contains(pt)) {
        if (!IsVisible() && !text_.empty()) OnHoverMove(hwnd, pt);
        return;
      }
      // A move outside the element hides the tip as a button press does.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      HideTip();
      clock_.Kill(TIMER_TIP_HIDE);
      return;
    default:
      return;
  }
}

void STooltipCmn::OnHoverMove(tw::HWND host, tw::ui::Point client) {
  // A delay of 0 still goes through the timer, at 1 ms.
  clock_.Set(TIMER_TIP_SHOW, static_cast<tw::UINT>(std::max(showDelay_, 1)));
  tw::ui::Point screen = ToScreen(host, client);
  tw::ui::Rect r = GetWindowRect();
  // While hidden, the window waits 24 pixels below the pointer's screen position at its current
  // size.
  MoveWindow(screen.x, screen.y + 24, r.Width(), r.Height());
}

void STooltipCmn::OnClock(tw::UINT_PTR id) {
  if (id == TIMER_TIP_SHOW) {
    // The show timer fires once: it is killed, the tip shown, and the hide timer armed for
    // showTime_ (5000 ms unless changed).
    clock_.Kill(TIMER_TIP_SHOW);
    ShowTip();
    clock_.Set(TIMER_TIP_HIDE, static_cast<tw::UINT>(showTime_));
  } else if (id == TIMER_TIP_HIDE) {
    HideTip();
    clock_.Kill(TIMER_TIP_HIDE);
  }
}

void STooltipCmn::PlaceForShow() {
  tw::ui::Rect r = GetWindowRect();
  tw::ui::Rect work = tw::ui::UiApp::Current()->WindowSystem().WorkArea({r.left, r.top});
  // Clamped into the work area at the window's top-left: with work right 1920, width 200 and left
  // 1800, x = min(1800, 1720) = 1720. A window wider than the area ends at work.left.
  int x = std::max(work.left, std::min(r.left, work.right - r.Width()));
  int y = std::max(work.top, std::min(r.top, work.bottom - r.Height()));
  MoveWindow(x, y, r.Width(), r.Height());
}

void STooltipCmn::ShowTip() {
  if (text_.empty() || !GetHwnd()) return;
  // The text is set before the size is read from the layout, so the window fits it; PlaceForShow
  // runs after the resize and sees the final size.
  if (auto* label = FindChildByName(L"txt_tip")) label->SetWindowText(text_);
  tw::ui::Size size = GetLayoutSize(GetScale());
  tw::ui::Rect r = GetWindowRect();
  MoveWindow(r.left, r.top, size.cx, size.cy);
  UpdateLayout();
  PlaceForShow();
  SetTopmost(true);
  ShowWindow(tw::SW_SHOWNOACTIVATE);
}

void STooltipCmn::HideTip() {
  if (GetHwnd() && IsVisible()) ShowWindow(tw::SW_HIDE);
  // Forgetting the element and text means later mouse moves arm nothing until UpdateTip supplies
  // them again.
  rect_ = {};
  text_.clear();
}

}  // namespace tw::ui
