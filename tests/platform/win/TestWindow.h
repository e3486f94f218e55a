#pragma once
// A window for tests that records what it receives, and a modal loop that a
// watchdog timer fails instead of letting a lost message hang the test.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"

namespace tw::test {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;
};

class TestWindow {
 public:
  using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

  explicit TestWindow(std::wstring className = L"TestWindow", std::wstring title = L"test")
      : hwnd_(CreateMessageWindow(className, title, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Handle(h, m, w, l); })) {}
  ~TestWindow() { DestroyWindow(hwnd_); }

  HWND Hwnd() const { return hwnd_; }
  // The handler answers every message after it has been recorded.
  void OnMessage(Handler handler) { handler_ = std::move(handler); }
  std::vector<Received> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<UINT> Messages(UINT from = WM_USER) {
    std::vector<UINT> out;
    for (const Received& r : Log())
      if (r.msg >= from || r.msg == WM_TIMER) out.push_back(r.msg);
    return out;
  }
  int Count(UINT msg) {
    int n = 0;
    for (const Received& r : Log()) n += r.msg == msg;
    return n;
  }

 private:
  LRESULT Handle(HWND h, UINT m, WPARAM w, LPARAM l) {
    {
      std::lock_guard lock(mutex_);
      log_.push_back({m, w, l, GetCurrentThreadId()});
    }
    return handler_ ? handler_(h, m, w, l) : 0;
  }

  std::mutex mutex_;
  std::vector<Received> log_;  // guarded by mutex_
  Handler handler_;
  HWND hwnd_;
};

// Runs loop until it ends; a watchdog fails the test after timeoutMs.
inline int RunWithWatchdog(ModalLoop& loop, UINT timeoutMs = 10000) {
  constexpr UINT_PTR kWatchdog = 0x5EED;
  HWND watchdog = CreateMessageWindow(L"Watchdog", L"", [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_TIMER && w == kWatchdog) {
      ADD_FAILURE() << "the expected message never came";
      loop.End(-2);
    }
    return 0;
  });
  SetTimer(watchdog, kWatchdog, timeoutMs);
  const int result = loop.Run();
  DestroyWindow(watchdog);
  return result;
}

}  // namespace tw::test
