// The media list's adapter: listing, removal of busy rows, the status cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>

#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/lists/CPOfficeItem.h"
#include "app/ui/lists/RowStatus.h"
#include "tests/support/TestFiles.h"

using namespace tw::ui;

namespace {

// Stands in for the conversion controller: each ConvertOne call is kept with its item and state,
// and StartAll keeps the items it got and reports success.
class RecordingControler : public CPIControler {
 public:
  void ConvertOne(const InfoItemPtr& item, int state) override { calls.emplace_back(item, state); }
  bool StartAll(const std::vector<InfoItemPtr>& items) override {
    started = items;
    return true;
  }
  void JoinRun(const std::vector<InfoItemPtr>&) override {}
  std::vector<std::pair<InfoItemPtr, int>> calls;
  std::vector<InfoItemPtr> started;
};

// Records what the adapter queues for analysis and what it removes from the queue; Clear only sets
// a flag.
class RecordingQueue : public IAnalysisQueue {
 public:
  void Enqueue(const InfoItemPtr& item) override { queued.push_back(item); }
  bool Remove(const InfoItemPtr& item) override {
    removed.push_back(item);
    return true;
  }
  void Clear() override { cleared = true; }
  std::vector<InfoItemPtr> queued, removed;
  bool cleared = false;
};

// Identity translation for RowStatusOf, so the checks see the texts before any translation.
std::wstring Same(const std::wstring& s) { return s; }

TEST(CPCompressAdapter, PathsAreListedOnceComparedExactly) {
  RecordingQueue q;
  CPCompressAdapter a(nullptr, nullptr, nullptr, &q, nullptr);
  // The repeated "/m/a.mp4" is dropped but "/m/A.mp4" is kept, because paths compare
  // case-sensitively. That gives 2 added out of 3, and a later repeat adds 0.
  EXPECT_EQ(a.AddFiles({L"/m/a.mp4", L"/m/a.mp4", L"/m/A.mp4"}), 2);
  EXPECT_EQ(a.AddFiles({L"/m/a.mp4"}), 0);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(q.queued.size(), 2u);
  // The title is the file name without its extension; fileName keeps the extension.
  EXPECT_EQ(a.ItemAt(0)->title, L"a");
  EXPECT_EQ(a.ItemAt(1)->fileName, L"A.mp4");
  EXPECT_EQ(a.HeaderText(), L"   文件名称（2）");
}

TEST(CPCompressAdapter, FailedLoadLeavesNoTraceAndCanRetry) {
  int answer = -22;
  // The load callback's result decides. With -22 the file is rejected and no row is left; with 0
  // it is accepted, and a third try is refused as a duplicate.
  CPCompressAdapter a(nullptr, nullptr, nullptr, nullptr, [&](CPInfoItem&) { return answer; });
  EXPECT_FALSE(a.AddFile(L"/m/x.mkv"));
  EXPECT_EQ(a.GetCount(), 0);
  answer = 0;
  EXPECT_TRUE(a.AddFile(L"/m/x.mkv"));
  EXPECT_FALSE(a.AddFile(L"/m/x.mkv"));
  EXPECT_EQ(a.GetCount(), 1);
}

TEST(CPCompressAdapter, StartAllOnEmptyListDoesNotAskControler) {
  RecordingControler c;
  CPCompressAdapter a(nullptr, nullptr, &c, nullptr, nullptr);
  // With no rows, StartAll returns false and never reaches the controller.
  EXPECT_FALSE(a.StartAll());
  EXPECT_TRUE(c.started.empty());
}

TEST(CPCompressAdapter, RemovingRunningItemCancelsAndKeepsItAliveForItsWorker) {
  RecordingControler c;
  RecordingQueue q;
  CPCompressAdapter a(nullptr, nullptr, &c, &q, nullptr);
  a.AddFiles({L"/m/1.mp4", L"/m/2.mp4", L"/m/3.mp4"});
  // Row 2 is selected so the test can watch the selection shift when row 1 goes.
  a.ToggleSelect(2);
  InfoItemPtr worker = a.ItemAt(1);  // what a running mission holds
  std::weak_ptr<CPInfoItem> watch = worker;
  worker->runState = 1;
  // The running row is passed to ConvertOne with state 1, unlisted and dropped from the rows. The
  // selected row 2 becomes row 1, and the removed item's seq no longer maps to any row.
  a.RemoveAt(1);
  ASSERT_EQ(c.calls.size(), 1u);
  EXPECT_EQ(c.calls[0].first, worker);
  EXPECT_EQ(c.calls[0].second, 1);
  EXPECT_FALSE(worker->IsListed());
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{1}));
  EXPECT_EQ(a.RowOfSeq(worker->seq), -1);
  q.queued.clear();
  q.removed.clear();
  c.calls.clear();
  // When the test's pointer is the last one, resetting it frees the item, so the adapter kept no
  // reference after removal.
  worker.reset();
  EXPECT_TRUE(watch.expired());  // released once the worker let go
  // RemoveItem returns the removed item's path, and an empty string for null; RemoveAt past the
  // end changes nothing.
  EXPECT_EQ(a.RemoveItem(a.ItemAt(0).get()), L"/m/1.mp4");
  EXPECT_EQ(a.RemoveItem(nullptr), L"");
  a.RemoveAt(5);
  EXPECT_EQ(a.GetCount(), 1);
}

TEST(RowStatus, CellFollowsResultAndRunState) {
  CPInfoItem item(L"/m/v.mp4");
  item.result = 2;
  item.code = -5;
  item.errorText = L"disk full";
  // result 2 marks a failure: the tooltip gives the code and the message, the cursor is a hand and
  // the row stays editable.
  RowStatus s = RowStatusOf(item, &Same);
  EXPECT_EQ(s.tooltip, L"错误代码：-5\n错误信息：disk full");
  EXPECT_EQ(s.cursor, L"hand");
  EXPECT_EQ(s.text, L"失败");
  EXPECT_EQ(s.startSkin, L"list_btn_start");
  EXPECT_TRUE(s.editable);

  // While the row is running (runState 1), the progress replaces the status text, the tooltip is
  // empty and the row cannot be edited.
  item.runState = 1;
  item.progress = 42;
  s = RowStatusOf(item, &Same);
  EXPECT_EQ(s.tooltip, L"");
  EXPECT_EQ(s.text, L"42 %");
  EXPECT_FALSE(s.editable);
  EXPECT_EQ(s.startTip, L"End");
}

// Counts this process's open descriptors by listing /proc/self/fd; any descriptor the listing
// itself holds is counted alike in both calls.
long OpenDescriptors() {
  long n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(ListItems, ListedFilesAreNotKeptOpen) {
  twtest::TempDir dir;
  const std::string path = dir / "source.mp4";
  twtest::WriteFile(path, std::string(100, 's'));
  const std::wstring wide(path.begin(), path.end());
  const long before = OpenDescriptors();
  std::vector<std::shared_ptr<void>> items;
  // 600 items of both kinds are built on one real file; none may leave a descriptor open, even
  // though the size is read from the file.
  for (int i = 0; i < 300; ++i) {
    items.push_back(std::make_shared<CPInfoItem>(wide));
    items.push_back(std::make_shared<CPOfficeItem>(wide, OfficeItemKind::Office));
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(std::static_pointer_cast<CPInfoItem>(items[0])->sourceSize, 100u);
}

TEST(CPInfoItem, CodecNamesMapExactly) {
  // Lookups are case-sensitive, so the two spellings give different ids; "VP9" gives 0.
  EXPECT_EQ(AudioCodecIdForName(L"OPUS"), 86076);
  EXPECT_EQ(AudioCodecIdForName(L"opus"), 86018);
  EXPECT_EQ(VideoCodecIdForName(L"H265"), 173);
  EXPECT_EQ(VideoCodecIdForName(L"VP9"), 0);
}

}  // namespace
