// The registry of open dialogs used from several threads at once: job
// workers run their questions as real dialogs of their own threads while the
// UI thread runs its own. Ending one thread's dialog must not recall another
// thread's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/SDlgBase.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "platform/win/WorkerThread.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

constexpr tw::UINT kFinish = tw::WM_USER + 0x322;
constexpr tw::UINT_PTR kPoll = 7;

// A real modal dialog that says when it runs and, once `ready` holds, ends
// itself with OK through a posted message: a recall posted to it before
// that comes first and ends it with 100 instead.
class PollingDialog : public SDlgBase {
 public:
  PollingDialog(std::function<bool()> ready, std::atomic<bool>* running)
      : SDlgBase(L"LAYOUT:plain"), ready_(std::move(ready)), running_(running) {}

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    if (msg == tw::WM_INITDIALOG) {
      SetTimer(tw::ui::test::kWatchdog, 20000);
      SetTimer(kPoll, 5);
      running_->store(true);
    } else if (msg == tw::WM_TIMER && wParam == kPoll) {
      if (!posted_ && ready_()) {
        posted_ = true;
        tw::PostMessage(GetHwnd(), kFinish, 0, 0);
      }
      return 0;
    } else if (msg == kFinish) {
      EndDialog(kDlgEndOk);
      return 0;
    } else if (msg == tw::WM_TIMER && wParam == tw::ui::test::kWatchdog) {
      ADD_FAILURE() << "the dialog was never ended";
      EndDialog(-2);
      return 0;
    }
    return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
  }

 private:
  std::function<bool()> ready_;
  std::atomic<bool>* running_;
  bool posted_ = false;
};

// Runs a dialog on the calling thread and records how it ended.
void RunDialog(std::function<bool()> ready, std::atomic<bool>* running, std::atomic<bool>* ended,
               std::atomic<int>* code) {
  PollingDialog dialog(std::move(ready), running);
  code->store(dialog.DoModal(nullptr));
  ended->store(true);
}

bool WaitPumping(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!flag.load() && std::chrono::steady_clock::now() < deadline) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return flag.load();
}

TEST(RecallMgrThreads, EndingADialogLeavesTheDialogsOfOtherThreadsRunning) {
  auto app = tw::ui::test::MakeApp(false);
  // No text to measure: the font machinery's own threads stay out of it.
  app->Resources().AddMemory(L"LAYOUT", L"plain", "<SOUI size=\"100,80\"><root/></SOUI>");
  SDlgBaseWnd owner(L"LAYOUT:plain");
  ASSERT_NE(owner.Create(), nullptr);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  auto& mgr = CDlgRecallMgr::Instance();
  mgr.AddOwnerWindow(owner.GetHwnd());

  // The first dialog opens, the second opens while it runs; the first ends
  // once the second runs, the second once the first has ended.
  struct Case {
    const char* what;
    bool firstOnWorker;
    bool secondOnWorker;
  };
  const Case cases[] = {
      {"UI thread, then a job's worker", false, true},
      {"a job's worker, then the UI thread", true, false},
      {"two jobs' workers", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> firstRunning{false}, firstEnded{false}, secondRunning{false}, secondEnded{false};
    std::atomic<int> firstCode{0}, secondCode{0};
    auto runFirst = [&] { RunDialog([&] { return secondRunning.load(); }, &firstRunning, &firstEnded, &firstCode); };
    auto runSecond = [&] { RunDialog([&] { return firstEnded.load(); }, &secondRunning, &secondEnded, &secondCode); };
    std::vector<tw::WorkerThread> workers;
    if (c.firstOnWorker) {
      workers.emplace_back(runFirst);
      ASSERT_TRUE(WaitPumping(firstRunning));
      if (c.secondOnWorker) {
        workers.emplace_back(runSecond);
      } else {
        runSecond();
      }
    } else {
      workers.emplace_back([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!firstRunning.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        runSecond();
      });
      runFirst();
    }
    for (auto& w : workers) w.Join();
    EXPECT_EQ(firstCode.load(), kDlgEndOk);
    EXPECT_EQ(secondCode.load(), kDlgEndOk) << "the second dialog was recalled by the end of the first";
    EXPECT_EQ(mgr.DialogCount(), 0u);
  }
  // The last word the owner's queue got is an enable.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!owner.IsWindowEnabled() && std::chrono::steady_clock::now() < end) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
