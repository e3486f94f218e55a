/*
 * Counts a toast's display down from 1000 in steps of 10 on a 10-ms timer, fading its opacity over
 * the last 200 and hiding it at zero.
 */
#include "app/ui/windows/SDlgToastBase.h"

#include "app/core/ui/WindowMessages.h"

using namespace tw::core;

namespace tw::ui {

void SDlgToastBase::StartDisplay() {
  remaining_ = 1000;
  step_ = 10;
  clock_.Attach(*this, [this](tw::UINT_PTR id) {
    if (id == TIMER_TIP_SHOW) OnFadeTick();
  });
  clock_.Set(TIMER_TIP_SHOW, 10);
  SetOpacity(255);
  ShowWindow(tw::SW_SHOWNOACTIVATE);
  SetTopmost(true);
}

void SDlgToastBase::OnFadeTick() {
  remaining_ -= step_;
  if (remaining_ <= 0) {
    ShowWindow(tw::SW_HIDE);
    clock_.Kill(TIMER_TIP_SHOW);
    // Reset so GetRemaining reads 1000 again while the toast is hidden.
    remaining_ = 1000;
  } else if (remaining_ <= 200) {
    // Opacity follows what is left: at 100 remaining, 100 / 200 * 255 = 127.5, cast to 127.
    SetOpacity(static_cast<std::uint8_t>(remaining_ / 200 * 255));
  }
}

}  // namespace tw::ui
