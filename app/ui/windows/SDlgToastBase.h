#pragma once
// The fade of a toast: fully opaque for 800 ms, fading out over the last
// 200 ms, hidden at 1000 ms, on a 10-ms tick.
#include "app/ui/windows/CWindowClock.h"
#include "app/ui/windows/SDlgBaseWnd.h"

namespace tw::ui {

class SDlgToastBase : public SDlgBaseWnd {
 public:
  using SDlgBaseWnd::SDlgBaseWnd;

  float GetRemaining() const { return remaining_; }

 protected:
  // Restarts the count and shows the window without activating it, on top.
  void StartDisplay();
  void OnFadeTick();

  float remaining_ = 1000;
  float step_ = 10;
  CWindowClock clock_;
};

}  // namespace tw::ui
