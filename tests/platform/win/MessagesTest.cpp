/*
 * Checks the window-message layer, which runs on a GLib main context. Each window belongs to the
 * thread that created it. A post is queued for that thread and handled only when a loop pumps. A
 * send from the owning thread is a direct call. A send from another thread waits until the owner's
 * loop serves it, whether that loop is a nested modal loop, a join or another send. Destroying a
 * window, or ending the thread that owns it, drops its queued posts and makes pending sends return
 * 0. The later tests cover quitting, registered message names, WM_COPYDATA, FindWindow, who may
 * destroy a window, and calls deferred until nested loops have ended.
 */
#include "platform/win/Messages.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "platform/win/ModalLoop.h"
#include "platform/win/WorkerThread.h"
#include "tests/platform/win/TestWindow.h"

namespace tw {
namespace {

using test::RunWithWatchdog;
using test::TestWindow;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kOpenModal = WM_USER + 2;
constexpr UINT kDone = WM_USER + 3;

TEST(MessagesTest, HandlesAreNeverReused) {
  std::set<HWND> seen;
  for (int i = 0; i < 200; ++i) {
    // None of 200 successive handles repeats, so a stale HWND can never reach a newer window.
    HWND h = CreateMessageWindow(L"C", L"T", nullptr);
    EXPECT_TRUE(seen.insert(h).second);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
  }
  EXPECT_FALSE(IsWindow(nullptr));
}

TEST(MessagesTest, PostedMessagesArriveInOrderOnTheOwnerThread) {
  TestWindow window;
  // Posting only queues the message; the window procedure runs later, inside PumpPendingMessages.
  for (WPARAM i = 0; i < 5; ++i) ASSERT_TRUE(PostMessage(window.Hwnd(), kPing, i, 0));
  EXPECT_TRUE(window.Messages().empty());  // posting never calls the procedure
  EXPECT_TRUE(PumpPendingMessages());
  auto log = window.Log();
  ASSERT_EQ(window.Count(kPing), 5);
  WPARAM expected = 0;
  for (const auto& r : log) {
    if (r.msg != kPing) continue;
    EXPECT_EQ(r.wParam, expected++);
    // Each post is handled on the thread that created the window.
    EXPECT_EQ(r.thread, GetCurrentThreadId());
  }
}

TEST(MessagesTest, PostingToADeadWindowFailsAndPendingPostsAreDropped) {
  HWND dead = CreateMessageWindow(L"C", L"T", nullptr);
  DestroyWindow(dead);
  EXPECT_FALSE(PostMessage(dead, kPing, 0, 0));
  EXPECT_FALSE(PostMessage(nullptr, kPing, 0, 0));
  // A send to a destroyed window returns 0 and does not block.
  EXPECT_EQ(SendMessage(dead, kPing, 0, 0), 0);

  int handled = 0;
  HWND doomed = CreateMessageWindow(L"C", L"T", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    handled += m == kPing;
    return 0;
  });
  ASSERT_TRUE(PostMessage(doomed, kPing, 0, 0));
  // Destroying the window drops the post it still had queued, so the handler never sees it.
  DestroyWindow(doomed);
  PumpPendingMessages();
  EXPECT_EQ(handled, 0);
}

TEST(MessagesTest, AQueueHoldsTenThousandPostsAndCopyDataIsNeverPosted) {
  int handled = 0;
  HWND hwnd = CreateMessageWindow(L"C", L"T", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    handled += m == kPing;
    return 0;
  });
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessage(hwnd, kPing, 0, 0)) << i;
  // The queue holds at most 10000 posts, so the 10001st is refused.
  EXPECT_FALSE(PostMessage(hwnd, kPing, 0, 0));
  // The record of WM_COPYDATA lives only as long as a send.
  EXPECT_FALSE(PostMessage(hwnd, WM_COPYDATA, 0, 0));
  EXPECT_TRUE(PumpPendingMessages());
  EXPECT_EQ(handled, 10000);
  // Once the queue has been pumped, there is room for posts again.
  EXPECT_TRUE(PostMessage(hwnd, kPing, 0, 0));  // room again
  PumpPendingMessages();
  EXPECT_EQ(handled, 10001);
  DestroyWindow(hwnd);
}

TEST(MessagesTest, SameThreadSendIsADirectCall) {
  TestWindow window;
  // Because the send comes from the owning thread it runs at once: 21 × 2 = 42.
  window.OnMessage([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT { return m == kPing ? static_cast<LRESULT>(w * 2) : 0; });
  EXPECT_EQ(SendMessage(window.Hwnd(), kPing, 21, 0), 42);
}

TEST(MessagesTest, CrossThreadSendIsServedInsideANestedModalLoop) {
  TestWindow window;
  ModalLoop outer;
  std::atomic<bool> modalRunning{false};
  std::thread sender;
  LRESULT answer = 0;
  ModalLoop* modalLoop = nullptr;
  window.OnMessage([&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == kOpenModal) {
      ModalLoop modal;
      modalLoop = &modal;
      modalRunning = true;
      sender = std::thread([&answer, h] {
        answer = SendMessage(h, kPing, 5, 0);
        PostMessage(h, kDone, 0, 0);
      });
      // The kPing send from the sender thread is served inside this nested loop. The sender then
      // posts kDone, which ends the loop with 3, the value Run returns.
      EXPECT_EQ(modal.Run(), 3);
      modalLoop = nullptr;
      outer.End(0);
    } else if (m == kPing) {
      EXPECT_TRUE(modalRunning.load());
      EXPECT_NE(modalLoop, nullptr);
      return static_cast<LRESULT>(w + 1);
    } else if (m == kDone && modalLoop) {
      modalLoop->End(3);
    }
    return 0;
  });
  PostMessage(window.Hwnd(), kOpenModal, 0, 0);
  // The outer loop ends with 0 once the modal loop has returned.
  EXPECT_EQ(RunWithWatchdog(outer), 0);
  sender.join();
  // The handler returns w + 1, so the send with 5 answers 6.
  EXPECT_EQ(answer, 6);
}

TEST(MessagesTest, SendToAWindowDestroyedBeforeItIsServedReturnsZero) {
  std::atomic<bool> handledPing{false};
  HWND target = CreateMessageWindow(L"C", L"T", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == kPing) handledPing = true;
    return 99;
  });
  std::atomic<bool> returned{false};
  LRESULT result = -1;
  std::thread sender([&] {
    result = SendMessage(target, kPing, 0, 0);
    returned = true;
  });
  // The UI thread is busy: it waits until the send is queued, then destroys
  // the window without ever running a loop that would serve it.
  while (!returned && !handledPing) {
    auto queued = [&] {
      // A send is visible to the owner as pending work of its context.
      return g_main_context_pending(g_main_context_default());
    };
    if (queued()) break;
    std::this_thread::yield();
  }
  // The send is already queued but never served, and destroying the window has to release the
  // sender with 0 instead of the handler's 99.
  ASSERT_TRUE(DestroyWindow(target));
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(handledPing);
}

TEST(MessagesTest, SendToAWindowWhoseThreadEndedReturnsZeroAndItsWindowsDie) {
  HWND orphan = nullptr;
  // The thread that created the window ends at once, and its windows die with it.
  std::thread([&] { orphan = CreateMessageWindow(L"C", L"T", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; }); })
      .join();
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_FALSE(PostMessage(orphan, kPing, 0, 0));
  EXPECT_EQ(SendMessage(orphan, kPing, 0, 0), 0);
}

TEST(MessagesTest, ABlockedSenderServesSendsToItsOwnWindows) {
  // Thread A sends to B; B's handler sends back to A. A serves that while it
  // waits, or both would wait for ever.
  TestWindow a;
  a.OnMessage([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == kPing ? 7 : 0; });
  std::atomic<HWND> b{nullptr};
  std::thread bThread([&] {
    ModalLoop loop;
    HWND hb = CreateMessageWindow(L"B", L"", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
      if (m == kPing) return SendMessage(a.Hwnd(), kPing, 0, 0) * 10;
      if (m == kDone) loop.End(0);
      return 0;
    });
    b = hb;
    loop.Run();
    DestroyWindow(hb);
  });
  while (!b) std::this_thread::yield();
  // While thread A is blocked in this send, it serves B's send back to it: 7 × 10 = 70.
  EXPECT_EQ(SendMessage(b, kPing, 0, 0), 70);
  PostMessage(b, kDone, 0, 0);
  bThread.join();
}

TEST(MessagesTest, JoiningAWorkerServesItsSends) {
  TestWindow window;
  window.OnMessage([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT { return m == kPing ? static_cast<LRESULT>(w) : 0; });
  LRESULT total = 0;
  {
    WorkerThread worker([&] {
      for (WPARAM i = 1; i <= 10; ++i) total += SendMessage(window.Hwnd(), kPing, i, 0);
    });
    // Join serves the worker's sends while it waits. Without that the worker would block on the
    // first send and the join would never return. The answers sum to 1 + … + 10 = 55.
    worker.Join();
  }
  EXPECT_EQ(total, 55);
}

TEST(MessagesTest, QuitComesAfterEarlierPostsAndEndsNestedLoopsToo) {
  TestWindow window;
  std::vector<int> modalResults;
  window.OnMessage([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == kOpenModal) {
      ModalLoop modal;
      // The quit ends the nested loop first, which returns -1, and RunMessageLoop then returns the
      // code 7. The kPing posted earlier has already been handled.
      PostQuitMessage(7);
      modalResults.push_back(modal.Run());
    }
    return 0;
  });
  PostMessage(window.Hwnd(), kPing, 0, 0);
  PostMessage(window.Hwnd(), kOpenModal, 0, 0);
  EXPECT_EQ(RunMessageLoop(), 7);
  EXPECT_EQ(modalResults, std::vector<int>{-1});
  EXPECT_EQ(window.Count(kPing), 1);

  // A quit posted as a message works the same, and is taken only once.
  PostMessage(window.Hwnd(), kPing, 0, 0);
  // WM_QUIT posted to a window uses its wParam, here 3, as the exit code, and the kPing posted
  // before it is handled first.
  PostMessage(window.Hwnd(), WM_QUIT, 3, 0);
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_EQ(window.Count(kPing), 2);
  EXPECT_TRUE(PumpPendingMessages());
}

TEST(MessagesTest, RegisteredNamesGiveOneNumberPerName) {
  // Registered numbers lie in their own range, the same name in any case gives the same number,
  // and an empty name gives 0.
  const UINT taskbar = RegisterWindowMessage(L"TaskbarCreated");
  EXPECT_GE(taskbar, kFirstRegisteredMessage);
  EXPECT_LE(taskbar, kLastRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage(L"TaskbarCreated"), taskbar);
  EXPECT_EQ(RegisterWindowMessage(L"taskbarcreated"), taskbar);
  EXPECT_NE(RegisterWindowMessage(L"SomethingElse"), taskbar);
  EXPECT_EQ(RegisterWindowMessage(L""), 0u);
}

TEST(MessagesTest, CopyDataTravelsToAnotherThreadsWindow) {
  TestWindow window;
  std::wstring received;
  ULONG_PTR kind = 0;
  window.OnMessage([&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
    if (m != WM_COPYDATA) return 0;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    kind = cds->dwData;
    // cbData counts bytes, so dividing by sizeof(wchar_t) gives the number of characters.
    received.assign(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
    return 1;
  });
  LRESULT result = 0;
  WorkerThread worker([&] {
    std::wstring text = L"zip 压缩";
    // The size passed is the character count times sizeof(wchar_t), and dwData travels to the
    // receiver unchanged.
    COPYDATASTRUCT cds{1824, static_cast<DWORD>(text.size() * sizeof(wchar_t)), text.data()};
    result = SendMessage(window.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  });
  worker.Join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(kind, 1824u);
  EXPECT_EQ(received, L"zip 压缩");
}

TEST(MessagesTest, OnlyTheOwnerMayDestroyAWindowAndNamesFindIt) {
  TestWindow window(L"MainClsTest", L"Title");
  EXPECT_EQ(FindWindow(L"MainClsTest", L"Title"), window.Hwnd());
  EXPECT_EQ(FindWindow(L"MainClsTest", nullptr), window.Hwnd());
  EXPECT_EQ(FindWindow(nullptr, L"Title"), window.Hwnd());
  EXPECT_EQ(FindWindow(L"MainClsTest", L"Other"), nullptr);
  bool destroyed = true;
  // A thread other than the owner cannot destroy the window: the call returns false and the window
  // lives on.
  std::thread([&] { destroyed = DestroyWindow(window.Hwnd()); }).join();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(IsWindow(window.Hwnd()));
  DWORD pid = 0;
  // The call returns the owning thread and stores the id of this process.
  EXPECT_EQ(GetWindowThreadProcessId(window.Hwnd(), &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(::getpid()));
}

TEST(MessagesTest, CallsDeferredInNestedLoopsRunOnceTheOuterLoopHasThemAll) {
  std::vector<std::string> log;
  // Outside any nested loop the call runs before RunOutsideNestedLoops returns.
  RunOutsideNestedLoops([&] { log.push_back("outside: at once"); });
  // A handler of the outer loop opens a question, and another after it; a
  // call deferred in the first waits for the handler to return.
  const HWND window = CreateMessageWindow(L"TwTestDeferred", L"", [&](HWND self, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_USER) return LRESULT{0};
    for (int question = 0; question < 2; ++question) {
      ModalLoop loop;
      const HWND helper = CreateMessageWindow(L"TwTestDeferredHelper", L"", [&](HWND, UINT m, WPARAM, LPARAM) {
        if (m == WM_USER) {
          if (question == 0) RunOutsideNestedLoops([&] { log.push_back("deferred"); });
          // Inside the modal loop of a handler of the outer loop, the depth is 1.
          EXPECT_EQ(NestedLoopDepth(), 1);
          loop.End(0);
        }
        return LRESULT{0};
      });
      PostMessage(helper, WM_USER, 0, 0);
      loop.Run();
      DestroyWindow(helper);
      // This pump does not run the deferred call, because the outer handler has not yet returned.
      PumpPendingMessages();  // the handler is still on the stack
      log.push_back("question " + std::to_string(question) + " answered");
    }
    DestroyWindow(self);
    return LRESULT{0};
  });
  PostMessage(window, WM_USER, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (log.size() < 4 && std::chrono::steady_clock::now() < deadline) PumpPendingMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"outside: at once", "question 0 answered", "question 1 answered",
                                           "deferred"}));
}

}  // namespace
}  // namespace tw
