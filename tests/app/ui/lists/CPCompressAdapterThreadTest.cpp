// The loading thread appends rows while the UI thread reads and draws them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/lists/RowStatus.h"

using namespace tw::ui;

namespace {

std::wstring Same(const std::wstring& s) { return s; }

TEST(CPCompressAdapterThreads, RowsAddedFromLoaderWhileUiScrolls) {
  constexpr int kItems = 10000;
  CPCompressAdapter a(nullptr, nullptr, nullptr, nullptr, [](CPInfoItem& item) {
    std::lock_guard lock(item.mutex);
    item.durationText = L"00:00:01";
    item.analysed = true;
    return 0;
  });
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < kItems; ++i) a.AddFile(L"/m/" + std::to_wstring(i) + L".mp4");
    done = true;
  });
  long drawn = 0;
  // The loop runs until the loader is done and at least one row has been checked, so it cannot end
  // before any row exists.
  while (!done || drawn == 0) {
    const int n = a.GetCount();
    // Each pass checks only the newest 20 rows, the ones just appended. Each row is read under its
    // own mutex, the same mutex the load callback holds while it writes.
    for (int row = std::max(0, n - 20); row < n; ++row) {
      InfoItemPtr item = a.ItemAt(row);
      ASSERT_TRUE(item);
      std::lock_guard lock(item->mutex);
      // A listed row is complete: analysed, with its texts.
      ASSERT_TRUE(item->analysed);
      ASSERT_EQ(item->durationText, L"00:00:01");
      ++drawn;
    }
    if (n > 0) (void)RowStatusOf(*a.ItemAt(n / 2), &Same);
  }
  loader.join();
  EXPECT_EQ(a.GetCount(), kItems);
  // The last item's seq maps back to its row 9999, so the seq lookup kept pace with the appends.
  EXPECT_EQ(a.RowOfSeq(a.ItemAt(kItems - 1)->seq), kItems - 1);
}

}  // namespace
