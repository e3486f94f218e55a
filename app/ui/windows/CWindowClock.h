#pragma once
// Timers of a program window on the toolkit's element-timer clock: the
// message layer's timers in a real window, the virtual clock offscreen. A
// hidden element of the window's tree receives them and calls back.
#include <functional>
#include <vector>

#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

class CWindowClock {
 public:
  using Callback = std::function<void(tw::UINT_PTR id)>;
  // Attaches to the host's tree (which must be built) once; later calls do
  // nothing.
  void Attach(tw::ui::SHostWnd& host, Callback callback);
  // Periodic, as the message layer's timers; setting a running id restarts it.
  bool Set(tw::UINT_PTR id, tw::UINT elapseMs);
  void Kill(tw::UINT_PTR id);
  bool IsRunning(tw::UINT_PTR id) const;

 private:
  int element_ = 0;  // handle of the receiving element
  std::vector<tw::UINT_PTR> running_;
};

}  // namespace tw::ui
