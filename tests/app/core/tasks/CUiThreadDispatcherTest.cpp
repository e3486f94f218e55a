/*
 * Tests CUiThreadDispatcher, the process-wide object that carries CUiThreadCall objects to the
 * bound UI thread. It does so by sending UM_UITHREAD_CALL to a target window. A call is held in a
 * channel registered under an id, and the window's handler passes the message back to
 * OnUiThreadCall, which runs the held call. Asynchronous calls wait for a target and for
 * FlushPending. Synchronous ones block the caller until the window has run them, or run at once on
 * the UI thread when no window is set.
 */
#include "app/core/tasks/CUiThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/core/ui/WindowMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/WorkerThread.h"

using namespace tw::core;

namespace {

// The main window as the dispatcher sees it: it answers UM_UITHREAD_CALL
// through the dispatcher, as the window base does.
class TargetWindow {
 public:
  // Forwards UM_UITHREAD_CALL, with its handle, wParam and lParam, to the shared dispatcher and
  // ignores every other message.
  TargetWindow()
      : hwnd_(tw::CreateMessageWindow(L"Target", L"", [](tw::HWND h, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
          return m == UM_UITHREAD_CALL ? CUiThreadDispatcher::Instance().OnUiThreadCall(h, w, l) : 0;
        })) {}
  ~TargetWindow() { tw::DestroyWindow(hwnd_); }
  tw::HWND Hwnd() const { return hwnd_; }

 private:
  tw::HWND hwnd_;
};

class CUiThreadDispatcherTest : public ::testing::Test {
 protected:
  // Every test binds the current thread, clears the target and registers channel 7 on the shared
  // instance. TearDown clears the target and channel again so the next test starts the same way.
  void SetUp() override {
    ASSERT_TRUE(dispatcher.BindUiThread());
    dispatcher.SetTargetWindow(nullptr);
    dispatcher.RegisterChannel(kId, &channel);
  }
  void TearDown() override {
    dispatcher.SetTargetWindow(nullptr);
    dispatcher.UnregisterChannel(kId);
  }

  // A call that records the thread it ran on and its arguments.
  std::unique_ptr<CUiThreadCall> Recording(int value) {
    // Recording(n) adds n + 100 to sum: Recording(1) gives 101 and Recording(4) gives 104.
    return CUiThreadCall::ForCallable(
        [this](int* a0, std::intptr_t* a1, std::intptr_t*) -> unsigned {
          ranOn = tw::GetCurrentThreadId();
          sum += *a0 + static_cast<int>(*a1);
          return 1;
        },
        value, 100, 0);
  }

  static constexpr int kId = 7;
  CUiThreadDispatcher& dispatcher = CUiThreadDispatcher::Instance();
  CUiThreadChannel channel;
  std::atomic<tw::DWORD> ranOn{0};
  std::atomic<int> sum{0};
};

// Dispatch with false queues the call and returns true at once. FlushPending sends queued calls
// only once a target is set, and the pump then runs the call here, giving 1 + 100.
TEST_F(CUiThreadDispatcherTest, AsyncCallsWaitForTheWindowAndRunWhenFlushed) {
  EXPECT_TRUE(dispatcher.Dispatch(kId, Recording(1), false));
  dispatcher.FlushPending();  // no target yet: nothing happens
  tw::PumpPendingMessages();
  EXPECT_EQ(sum, 0);
  TargetWindow window;
  dispatcher.SetTargetWindow(window.Hwnd());
  dispatcher.FlushPending();
  tw::PumpPendingMessages();
  EXPECT_EQ(sum, 101);
  EXPECT_EQ(ranOn, tw::GetCurrentThreadId());
}

// The worker's synchronous Dispatch cannot finish while no target exists. Once one is set, the
// call runs on this thread and sum becomes 2 + 100.
TEST_F(CUiThreadDispatcherTest, ASyncCallFromAWorkerReturnsAfterTheWindowRanIt) {
  std::atomic<bool> returned{false};
  bool handed = false;
  tw::WorkerThread worker([&] {
    handed = dispatcher.Dispatch(kId, Recording(2), true);
    returned = true;
  });
  // The worker waits for the window; it cannot have returned.
  EXPECT_FALSE(returned);
  TargetWindow window;
  dispatcher.SetTargetWindow(window.Hwnd());
  worker.Join();  // serves the worker's send
  EXPECT_TRUE(handed);
  EXPECT_EQ(sum, 102);
  EXPECT_EQ(ranOn, tw::GetCurrentThreadId());
}

// On the bound thread with no target, a synchronous call runs inline. Channel 8 is not registered,
// so that dispatch fails and sum stays at 103.
TEST_F(CUiThreadDispatcherTest, ASyncCallOnTheUiThreadWithoutAWindowRunsAtOnce) {
  EXPECT_TRUE(dispatcher.Dispatch(kId, Recording(3), true));
  EXPECT_EQ(sum, 103);
  EXPECT_FALSE(dispatcher.Dispatch(kId + 1, Recording(3), true));  // no channel
  EXPECT_EQ(sum, 103);
}

// A call runs only when the message reaches the target window, carries a registered channel id,
// and carries an address the channel still holds. The first two sends each fail one of these
// conditions. Once the call has run it is released, so the last send finds nothing.
TEST_F(CUiThreadDispatcherTest, OnlyTheTargetWindowAndAKnownChannelRunACall) {
  TargetWindow window;
  TargetWindow other;
  dispatcher.SetTargetWindow(window.Hwnd());
  auto call = Recording(4);
  const int sequence = call->Sequence();
  CUiThreadCall* address = channel.Hold(std::move(call));
  const auto lParam = reinterpret_cast<tw::LPARAM>(address);
  tw::SendMessage(other.Hwnd(), UM_UITHREAD_CALL, kId, lParam);
  tw::SendMessage(window.Hwnd(), UM_UITHREAD_CALL, kId + 1, lParam);
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(channel.IsWaiting(sequence));
  tw::SendMessage(window.Hwnd(), UM_UITHREAD_CALL, kId, lParam);
  EXPECT_EQ(sum, 104);
  EXPECT_FALSE(channel.IsWaiting(sequence));
  // The same address again is no longer held: nothing runs twice.
  tw::SendMessage(window.Hwnd(), UM_UITHREAD_CALL, kId, lParam);
  EXPECT_EQ(sum, 104);
}

// A window handle that has already been destroyed counts as no live target, so both kinds of
// dispatch refuse the call.
TEST_F(CUiThreadDispatcherTest, ACallToATargetThatDiedIsDroppedUnrun) {
  tw::HWND dead = tw::CreateMessageWindow(L"Target", L"", nullptr);
  tw::DestroyWindow(dead);
  dispatcher.SetTargetWindow(dead);
  EXPECT_FALSE(dispatcher.Dispatch(kId, Recording(5), false));
  EXPECT_FALSE(dispatcher.Dispatch(kId, Recording(5), true));
  EXPECT_EQ(sum, 0);
}

// The UI thread is the one that binds, not whichever asked first. Binding is
// once per process, so this runs in a fresh process of its own.
TEST(CUiThreadDispatcherBindTest, TheBindingThreadIsTheUiThreadWhoeverAskedFirst) {
  // The threadsafe style runs the death test body in a newly started process, where no thread has
  // been bound yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CUiThreadChannel channel;
        int ran = 0;
        auto call = [&] {
          return CUiThreadCall::ForCallable([&](int*, std::intptr_t*, std::intptr_t*) -> unsigned { return ++ran; }, 0, 0, 0);
        };
        bool ok = true;
        std::thread([&] {
          CUiThreadDispatcher& d = CUiThreadDispatcher::Instance();
          d.RegisterChannel(1, &channel);
          // Registering a channel does not bind a thread, so the UI thread id is still 0 here.
          ok = ok && d.UiThreadId() == 0;
          // Unbound: a synchronous call without a window fails at once.
          ok = ok && !d.Dispatch(1, call(), true) && ran == 0;
        }).join();
        CUiThreadDispatcher& d = CUiThreadDispatcher::Instance();
        ok = ok && d.BindUiThread() && d.UiThreadId() == tw::GetCurrentThreadId();
        ok = ok && d.Dispatch(1, call(), true) && ran == 1;  // runs here, at once
        bool otherBound = true;
        std::thread([&] { otherBound = d.BindUiThread(); }).join();
        ok = ok && !otherBound && d.UiThreadId() == tw::GetCurrentThreadId();
        d.UnregisterChannel(1);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ForTarget forwards the three arguments to the target's Call, so 1 + 2 + 3 gives 6. A null target
// or callable invokes as 0, and each new call gets a larger Sequence than the one made before it.
TEST(CUiThreadCallTest, TargetCallsReachTheFirstOperation) {
  struct Target : IUiThreadCallTarget {
    unsigned Call(int a0, std::intptr_t a1, std::intptr_t a2) override { return static_cast<unsigned>(a0 + a1 + a2); }
  } target;
  EXPECT_EQ(CUiThreadCall::ForTarget(&target, 1, 2, 3)->Invoke(), 6u);
  EXPECT_EQ(CUiThreadCall::ForTarget(nullptr, 1, 2, 3)->Invoke(), 0u);
  EXPECT_EQ(CUiThreadCall::ForCallable(nullptr, 1, 2, 3)->Invoke(), 0u);
  const int first = CUiThreadCall::ForTarget(&target, 0, 0, 0)->Sequence();
  EXPECT_LT(first, CUiThreadCall::ForTarget(&target, 0, 0, 0)->Sequence());
}

}  // namespace
