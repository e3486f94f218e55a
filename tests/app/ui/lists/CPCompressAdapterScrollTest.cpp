// The loading thread appends 10,000 rows while the real list view on the UI
// thread rebuilds and scrolls its rows: every drawn row is complete.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/lists/CPCompressAdapter.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::ui;

// Pango, cairo and fontconfig are not instrumented and synchronise in ways
// ThreadSanitizer cannot see (their own font-loading thread): under it, only
// the accesses of our own code count.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}

namespace tw::ui {
namespace {

class LoadingWhileScrolling : public test::ControlsFixture {};

TEST_F(LoadingWhileScrolling, EveryDrawnRowIsComplete) {
  constexpr int kItems = 10000;
  Host("<mclistviewex name=\"lv\" pos=\"0,0,-0,-0\" headerHeight=\"30px\" sbWidth=\"10px\">"
       "<header2 name=\"hdr\"><items><item width=\"200\">x</item></items></header2>"
       "<template itemHeight=\"20px\"><text name=\"name\"/><text name=\"time\"/><text name=\"item_txt_status\"/>"
       "</template></mclistviewex>",
       400, 300);
  auto* view = host_->FindChildByName2<SMCListViewEx>(L"lv");
  ASSERT_NE(view, nullptr);
  auto adapter = std::make_shared<CPCompressAdapter>(nullptr, nullptr, nullptr, nullptr, [](CPInfoItem& item) {
    std::lock_guard lock(item.mutex);
    item.durationText = L"00:00:01";
    item.analysed = true;
    return 0;
  });
  ASSERT_TRUE(view->SetAdapter(adapter));

  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < kItems; ++i) adapter->AddFile(L"/m/" + std::to_wstring(i) + L".mp4");
    done = true;
  });
  long drawn = 0;
  for (int step = 0; !done || drawn == 0; ++step) {
    view->OnDataSetChanged();  // what the page's refresh does
    const int max = view->GetScrollBar(true).max;
    view->SetScrollPos(true, max > 0 ? (step * 997) % max : 0);
    for (int row = view->GetFirstVisibleRow(); row >= 0 && row <= view->GetLastVisibleRow(); ++row) {
      SItemPanel* panel = view->GetItemPanel(row);
      ASSERT_NE(panel, nullptr);
      ASSERT_EQ(panel->FindChildByName(L"time")->GetWindowText(), L"00:00:01") << row;
      ASSERT_EQ(panel->FindChildByName(L"name")->GetWindowText(), std::to_wstring(row) + L".mp4");
      ++drawn;
    }
  }
  loader.join();
  view->OnDataSetChanged();
  EXPECT_EQ(adapter->GetCount(), kItems);
  view->SetScrollPos(true, view->GetScrollBar(true).max);
  EXPECT_EQ(view->GetLastVisibleRow(), kItems - 1);
  EXPECT_EQ(view->GetItemPanel(kItems - 1)->FindChildByName(L"name")->GetWindowText(), L"9999.mp4");
}

}  // namespace
}  // namespace tw::ui
