/*
 * Tests CLoadingRun, which feeds a page's path list through the page's LoadFiles on a worker
 * thread and reports through the page's loading hooks. Join waits for the end, Cancel stops it,
 * and destroying a running run does both. Rejected paths are kept as bare file names, and the
 * page's lastResult is its module number when something was listed and -1 when nothing was. The
 * page's cancelLoading flag is read by the blocking callback in FakePage and must be zero again
 * after a run.
 */
#include "app/shell/pages/CLoadingRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/core/ui/WindowMessages.h"
#include "platform/win/Messages.h"
#include "tests/app/shell/pages/FakePage.h"

using namespace tw::core;
using namespace tw::shell;

namespace {

// Every tenth index ends in ".bad": index 9 gives "/data/9.bad", so 10000 paths give 1000 rejected
// names and 9000 listed ones.
std::vector<std::wstring> Paths(int count) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < count; ++i) paths.push_back(L"/data/" + std::to_wstring(i) + (i % 10 == 9 ? L".bad" : L".gif"));
  return paths;
}

TEST(LoadingRunTest, TenThousandFilesLoadOnTheWorkerAndRejectedNamesAreKept) {
  FakePage page(5);
  {
    CLoadingRun run(page, Paths(10000));
    run.Join();
    EXPECT_EQ(10000, run.Processed());
  }
  // The run's scope has closed, so the worker is gone before the page is read.
  EXPECT_EQ(9000u, page.list.size());
  ASSERT_EQ(1000u, page.rejectedFiles.size());
  EXPECT_EQ(L"9.bad", page.rejectedFiles[0]);
  EXPECT_EQ(5, page.lastResult);
}

TEST(LoadingRunTest, CancelStopsBeforeTheNextPathAndStillReports) {
  FakePage page(2);
  page.blockAt = 3;  // the third accepted path waits for the cancel
  CLoadingRun run(page, Paths(10000));
  while (!page.blocked.load()) std::this_thread::yield();
  run.Cancel();
  // The blocked third path still completes once the cancel arrives, and no fourth path is started.
  EXPECT_EQ(3, run.Processed());
  EXPECT_EQ(3u, page.list.size());
  EXPECT_EQ(2, page.lastResult);
  EXPECT_EQ(0, page.cancelLoading.load());  // cleared for the next run
}

TEST(LoadingRunTest, AnEmptyListReportsMinusOne) {
  FakePage page(4);
  CLoadingRun run(page, {L"/a/1.bad", L"/a/2.bad"});
  run.Join();
  // Both names are rejected, so the list stays empty and the result is -1 rather than the module
  // number.
  EXPECT_EQ(-1, page.lastResult);
  EXPECT_EQ((std::vector<std::wstring>{L"1.bad", L"2.bad"}), page.rejectedFiles);
}

TEST(LoadingRunTest, DestroyingARunningRunCancelsAndJoins) {
  FakePage page(1);
  page.blockAt = 1;
  {
    CLoadingRun run(page, Paths(100));
    while (!page.blocked.load()) std::this_thread::yield();
  }
  // Leaving the scope must set the cancel flag, or the blocked callback never returns and the join
  // hangs; the blocked path is still listed.
  EXPECT_EQ(1u, page.list.size());
}

TEST(LoadingRunTest, TheReportOutlivesItsTargetAndCarriesItsOwnRejectedNames) {
  // The report is handled after the target is gone (an archive dialog
  // destroyed once its loading ended): it must carry what it reports.
  std::unique_ptr<std::vector<std::wstring>> reported;
  std::intptr_t reportedTarget = 0;
  const tw::HWND window = tw::CreateMessageWindow(
      L"TwTestLoadingReport", L"", [&](tw::HWND, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) -> tw::LRESULT {
        if (msg == UM_FILES_LOADED) {
          // The window takes ownership of the vector passed in wParam; lParam carries the page's
          // module number.
          reported.reset(reinterpret_cast<std::vector<std::wstring>*>(wParam));
          reportedTarget = lParam;
        }
        return 0;
      });
  ASSERT_NE(window, nullptr);
  {
    auto page = std::make_unique<FakePage>(3);
    page->notify = window;
    page->LoadFiles({L"/a/1.bad", L"/a/2.gif", L"/a/3.bad"});
    // Overwriting the page's own list after the load shows the report holds a separate copy.
    page->rejectedFiles.assign(50, L"overwritten by the next load");
  }
  // The message is handled only here, after the page has been destroyed.
  tw::PumpPendingMessages();
  tw::DestroyWindow(window);
  ASSERT_NE(reported, nullptr);
  EXPECT_EQ((std::vector<std::wstring>{L"1.bad", L"3.bad"}), *reported);
  EXPECT_EQ(3, reportedTarget);
}

}  // namespace
