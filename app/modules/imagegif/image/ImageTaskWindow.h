#pragma once
// The window the image tasks report to. The messages are sent: a worker
// waits until the UI thread has handled its record. Cleared when the page
// goes away, after which reports are dropped.
#include <atomic>

#include "platform/win/WinTypes.h"

namespace tw::modules::imagegif {

class ImageTaskWindow {
 public:
  void Set(tw::HWND window) { window_.store(window); }
  tw::HWND Get() const { return window_.load(); }
  // Sends and waits for the answer; 0 without a window.
  tw::LRESULT Send(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) const;

 private:
  std::atomic<tw::HWND> window_{nullptr};
};

}  // namespace tw::modules::imagegif
