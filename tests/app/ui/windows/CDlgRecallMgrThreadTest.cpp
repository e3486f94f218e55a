// The registry of open dialogs used from several threads at once: one dialog
// of the program runs on a worker thread while the UI thread opens its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "platform/win/WorkerThread.h"
#include "tests/platform/ui/UiTestApp.h"

namespace {

class WindowlessDialog : public IDlgRecall {
 public:
  int Close() override {
    closed.fetch_add(1);
    return kDlgEndRecalled;
  }
  tw::HWND GetHwnd() const override { return nullptr; }
  std::atomic<int> closed{0};
};

TEST(RecallMgrThreads, DialogsComeAndGoOnSeveralThreadsAndOwnersEndEnabled) {
  auto app = tw::ui::test::MakeApp(false);
  // No text to measure: the font machinery's own threads stay out of it.
  app->Resources().AddMemory(L"LAYOUT", L"plain", "<SOUI size=\"100,80\"><root/></SOUI>");
  SDlgBaseWnd owner(L"plain");
  ASSERT_NE(owner.Create(), nullptr);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  auto& mgr = CDlgRecallMgr::Instance();
  mgr.AddOwnerWindow(owner.GetHwnd());

  std::atomic<bool> go{false};
  std::vector<tw::WorkerThread> workers;
  std::vector<std::unique_ptr<WindowlessDialog>> dialogs;
  for (int t = 0; t < 4; ++t) dialogs.push_back(std::make_unique<WindowlessDialog>());
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        mgr.AddDialog(dialogs[static_cast<size_t>(t)].get());
        (void)mgr.GetParentWindow();
        mgr.RemoveDialog(dialogs[static_cast<size_t>(t)].get());
      }
    });
  }
  go = true;
  for (int i = 0; i < 200; ++i) {
    (void)mgr.GetParentWindow();
    (void)mgr.DialogCount();
    tw::PumpPendingMessages();
  }
  for (auto& w : workers) w.Join();
  // The last word the owner's queue got is an enable.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tw::PumpPendingMessages() && !owner.IsWindowEnabled() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  tw::PumpPendingMessages();
  EXPECT_EQ(mgr.DialogCount(), 0u);
  EXPECT_TRUE(owner.IsWindowEnabled());
  // Windowless dialogs are never closed by the registry.
  for (const auto& d : dialogs) EXPECT_EQ(d->closed.load(), 0);
}

}  // namespace
