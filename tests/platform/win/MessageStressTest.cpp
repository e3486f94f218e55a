// Many threads posting and sending to a UI thread that opens nested loops and
// destroys windows while sends wait. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "tests/platform/win/TestWindow.h"

namespace tw {
namespace {

constexpr UINT kPost = WM_USER + 10;
constexpr UINT kSend = WM_USER + 11;
constexpr UINT kNest = WM_USER + 12;
constexpr UINT kSenderDone = WM_USER + 13;

TEST(MessageStressTest, SendsAndPostsFromManyThreadsWhileWindowsComeAndGo) {
  constexpr int kSenders = 6;
  constexpr int kRounds = 300;
  constexpr int kWindows = 4;
  ModalLoop outer;
  std::atomic<int> posted{0};
  std::atomic<int> handledPosts{0};
  std::atomic<int> sendsAnswered{0};
  std::atomic<int> sendersLeft{kSenders};
  int nesting = 0;

  std::vector<std::atomic<HWND>> windows(kWindows);
  WindowProc proc;
  // A window that lives through the whole run: it ends each nested loop (a
  // stress window may die before it could) and, once every sender is
  // through, the outer loop.
  HWND control = CreateMessageWindow(L"Control", L"", [&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
    if (m == kSenderDone) reinterpret_cast<ModalLoop*>(l)->End(0);
    if (m == WM_TIMER && sendersLeft.load() == 0) outer.End(0);
    return 0;
  });
  proc = [&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    switch (m) {
      case kPost:
        ++handledPosts;
        // Now and then a window is replaced while sends for it may wait.
        if (w % 97 == 0) {
          for (auto& slot : windows) {
            if (slot.load() != h) continue;
            slot = CreateMessageWindow(L"Stress", L"", proc);
            DestroyWindow(h);
          }
        }
        return 0;
      case kSend:
        return static_cast<LRESULT>(w) + 1;
      case kNest:
        if (nesting < 3) {
          ++nesting;
          ModalLoop inner;
          PostMessage(control, kSenderDone, 0, reinterpret_cast<LPARAM>(&inner));
          inner.Run();
          --nesting;
        }
        return 0;
      default:
        return 0;
    }
  };
  for (auto& slot : windows) slot = CreateMessageWindow(L"Stress", L"", proc);

  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kRounds; ++i) {
        HWND target = windows[(s + i) % kWindows].load();
        if (PostMessage(target, kPost, static_cast<WPARAM>(i), 0)) ++posted;
        const LRESULT answer = SendMessage(target, kSend, static_cast<WPARAM>(i), 0);
        // 0 only when the window died first.
        if (answer != 0) {
          EXPECT_EQ(answer, i + 1);
          ++sendsAnswered;
        }
        if (i % 50 == 0) PostMessage(target, kNest, 0, 0);
      }
      --sendersLeft;
    });
  }
  SetTimer(control, 1, 10);
  test::RunWithWatchdog(outer, 60000);
  for (auto& t : senders) t.join();
  PumpPendingMessages();
  DestroyWindow(control);
  for (auto& slot : windows) DestroyWindow(slot.load());
  EXPECT_GT(sendsAnswered.load(), kSenders * kRounds / 2);
  EXPECT_LE(handledPosts.load(), posted.load());
}

}  // namespace
}  // namespace tw
