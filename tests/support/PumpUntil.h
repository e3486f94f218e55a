#pragma once
// Serves the calling thread's message queue and GLib's default context until
// the condition holds; false when it never did (a watchdog against a hang,
// not a measurement). For test programs that link the message layer and GLib.
#include <glib.h>

#include <chrono>
#include <functional>

#include "platform/win/Messages.h"
#include "tests/support/HangLimit.h"

namespace twtest {

inline bool PumpUntil(const std::function<bool()>& done, int limitMs = kHangLimitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    tw::PumpPendingMessages();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

}  // namespace twtest
