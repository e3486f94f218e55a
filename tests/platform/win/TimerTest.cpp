/*
 * Checks the timer rules the message layer keeps: overdue ticks merge into one WM_TIMER, posted
 * messages are delivered before a due timer, timers fire inside a nested ModalLoop with their id
 * in wParam, a destroyed window's timers die with it, and a timer set from another thread fires on
 * the window's own thread. Delivery is driven either by PumpPendingMessages or by RunWithWatchdog,
 * which fails the test instead of hanging if the awaited tick never comes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "tests/platform/win/TestWindow.h"

namespace tw {
namespace {

using test::RunWithWatchdog;
using test::TestWindow;

// In the WM_USER range, so TestWindow::Messages() with its default filter keeps it beside
// WM_TIMER.
constexpr UINT kTimerPing = WM_USER + 1;
constexpr UINT_PTR kTimer = 66;

// Sleeps without pumping, so ticks fall due while nothing reads the queue.
void Busy(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

TEST(TimerTest, MissedTicksCoalesceIntoOneTimerMessage) {
  TestWindow window;
  ASSERT_TRUE(SetTimer(window.Hwnd(), kTimer, 10));
  // The thread is busy for many periods; on its return one WM_TIMER is due,
  // not one per missed period.
  Busy(std::chrono::milliseconds(120));
  PumpPendingMessages();
  EXPECT_EQ(window.Count(WM_TIMER), 1);
  EXPECT_TRUE(KillTimer(window.Hwnd(), kTimer));
  // A second kill of the same id is expected to fail, since the first one removed it.
  EXPECT_FALSE(KillTimer(window.Hwnd(), kTimer));
}

TEST(TimerTest, PostedMessagesGoBeforeADueTimer) {
  TestWindow window;
  ASSERT_TRUE(SetTimer(window.Hwnd(), kTimer, 10));
  Busy(std::chrono::milliseconds(30));
  for (int i = 0; i < 3; ++i) PostMessage(window.Hwnd(), kTimerPing, 0, 0);
  PumpPendingMessages();
  // Three posts and one merged tick, with the timer message last.
  EXPECT_EQ(window.Messages(), (std::vector<UINT>{kTimerPing, kTimerPing, kTimerPing, WM_TIMER}));
  KillTimer(window.Hwnd(), kTimer);
}

TEST(TimerTest, TimersFireInsideANestedLoopAndCarryTheirId) {
  TestWindow window;
  ModalLoop loop;
  int ticks = 0;
  window.OnMessage([&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_TIMER && w == kTimer && ++ticks == 3) {
      KillTimer(h, kTimer);
      loop.End(1);
    }
    return 0;
  });
  ASSERT_TRUE(SetTimer(window.Hwnd(), kTimer, 15));
  EXPECT_EQ(RunWithWatchdog(loop), 1);
  EXPECT_EQ(ticks, 3);
}

TEST(TimerTest, ADestroyedWindowsTimersStopAndDeadWindowsTakeNone) {
  int ticks = 0;
  HWND h = CreateMessageWindow(L"C", L"T", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    ticks += m == WM_TIMER;
    return 0;
  });
  ASSERT_TRUE(SetTimer(h, kTimer, 10));
  Busy(std::chrono::milliseconds(20));
  DestroyWindow(h);
  PumpPendingMessages();
  // The tick that fell due before DestroyWindow is never delivered.
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(SetTimer(h, kTimer, 10));
}

TEST(TimerTest, ATimerSetFromAnotherThreadRunsOnTheOwnerThread) {
  TestWindow window;
  ModalLoop loop;
  DWORD ranOn = 0;
  window.OnMessage([&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_TIMER) {
      ranOn = GetCurrentThreadId();
      KillTimer(h, kTimer);
      loop.End(0);
    }
    return 0;
  });
  std::thread([&] { EXPECT_TRUE(SetTimer(window.Hwnd(), kTimer, 10)); }).join();
  RunWithWatchdog(loop);
  // The tick ran on this test thread, which owns the window, not on the joined thread that set the
  // timer.
  EXPECT_EQ(ranOn, GetCurrentThreadId());
}

}  // namespace
}  // namespace tw
