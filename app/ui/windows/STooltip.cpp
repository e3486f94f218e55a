/*
 * Specialises the common tooltip: texts are wrapped by WrapTooltipText, and hovering arms the show
 * timer without moving the window. The window is placed above the element's rectangle just before
 * it shows.
 */
#include "app/ui/windows/STooltip.h"

#include "app/core/ui/WindowMessages.h"
#include "app/ui/windows/TooltipText.h"

using namespace tw::core;

namespace tw::ui {

STooltip::STooltip() : STooltipCmn(L"LAYOUT:dlg_tooltip", 0) {}

std::wstring STooltip::PrepareText(const std::wstring& text) const { return WrapTooltipText(text); }

void STooltip::OnHoverMove(tw::HWND host, tw::ui::Point) {
  hostHwnd_ = host;
  // A delay of 0 shows it at the clock's next tick.
  clock_.Set(TIMER_TIP_SHOW, static_cast<tw::UINT>(showDelay_ > 0 ? showDelay_ : 1));
}

void STooltip::PlaceForShow() {
  tw::ui::Point topLeft = ToScreen(hostHwnd_, {rect_.left, rect_.top});
  tw::ui::Rect r = GetWindowRect();
  // Centred on the element: an element 100 wide at screen x 500 and a tip 60 wide give x = 500 +
  // 50 - 30 = 520.
  int x = topLeft.x + rect_.Width() / 2 - r.Width() / 2;
  int y = topLeft.y - 2 - r.Height();
  MoveWindow(x, y, r.Width(), r.Height());
}

}  // namespace tw::ui
