// The Office and PDF pages' managers: their items, the reset on queueing and
// the controllers' contract of the row and start buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ui/missions/COfficeMissionManager.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/support/TestFiles.h"

using namespace tw::ui;

namespace {

// The title drops the extension. The PDF kind keeps the extension's case, while the Office kind
// lowercases it ("DOCX" becomes "docx"). A path with no folder part yields an empty file name.
// These case paths do not exist, so their size reads 0, yet each still counts as ready for a
// mission. The real 3000-byte file shows as "2.9 KB" (3000 / 1024 is about 2.93).
TEST(CPOfficeItem, NamesSizeAndExtensionByKind) {
  twtest::TempDir dir;
  const std::string memo = dir / "Memo.DOCX";
  twtest::WriteFile(memo, std::string(3000, 'x'));
  struct Case {
    std::wstring path;
    OfficeItemKind kind;
    std::wstring title, fileName, extension;
  } const cases[] = {
      {L"/d/Report.PDF", OfficeItemKind::Pdf, L"Report", L"Report.PDF", L"PDF"},
      {L"/d/Memo.DOCX", OfficeItemKind::Office, L"Memo", L"Memo.DOCX", L"docx"},
      {L"plain.Xlsx", OfficeItemKind::Office, L"plain", L"", L"xlsx"},
  };
  for (const auto& c : cases) {
    CPOfficeItem item(c.path, c.kind);
    EXPECT_EQ(item.title, c.title);
    EXPECT_EQ(item.fileName, c.fileName);
    EXPECT_EQ(item.extension, c.extension);
    EXPECT_EQ(item.sourceSize, 0u);  // missing
    EXPECT_TRUE(item.ReadyForMission());
  }
  CPOfficeItem real(std::wstring(memo.begin(), memo.end()), OfficeItemKind::Office);
  EXPECT_EQ(real.sourceSize, 3000u);
  EXPECT_EQ(real.sizeText, L"2.9 KB");
}

// Holds its slot until the test opens the gate or the manager cancels it.
struct Gate {
  // `running` counts the missions now inside Run, and `open` releases them all at once. Both are
  // read and written only under `mutex`.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  int running = 0;
  void WaitRunning(int n) {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return running >= n; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

class GateMission : public CPOfficeMission {
 public:
  GateMission(OfficeItemPtr it, Gate& gate) : CPOfficeMission(std::move(it)), gate_(gate) {}
  // The mission registers itself as running and wakes WaitRunning, then blocks until the gate
  // opens or it is cancelled. After a cancel it sets its item's runState and status to 0;
  // otherwise it sets both to 2.
  int Run() override {
    std::unique_lock lock(gate_.mutex);
    ++gate_.running;
    gate_.cv.notify_all();
    gate_.cv.wait(lock, [&] { return gate_.open || cancelled_; });
    --gate_.running;
    const bool cancelled = cancelled_;
    lock.unlock();
    item->runState.exchange(cancelled ? 0 : 2);
    item->status.exchange(cancelled ? 0 : 2);
    return 0;
  }
  // The flag is set under the gate's mutex and every waiter is woken, so the blocked Run sees the
  // cancel; other missions recheck their own flags and keep waiting.
  bool Cancel() override {
    std::lock_guard lock(gate_.mutex);
    cancelled_ = true;
    gate_.cv.notify_all();
    return true;
  }

 private:
  Gate& gate_;
  bool cancelled_ = false;  // guarded by gate_.mutex
};

class GateFactory : public CPOfficeMissionCreateFactory {
 public:
  // Records each item a mission is made for, in order and under `mutex`, so a test can check which
  // items ran and how often.
  std::unique_ptr<CPOfficeMission> CreateMission(const OfficeItemPtr& item) override {
    std::lock_guard lock(mutex);
    created.push_back(item);
    return std::make_unique<GateMission>(item, gate);
  }
  Gate gate;
  std::mutex mutex;
  std::vector<OfficeItemPtr> created;
};

using Mailbox = twtest::MissionMailbox;
using Post = twtest::MissionPost;

OfficeItemPtr Doc(const std::wstring& path) { return std::make_shared<CPOfficeItem>(path, OfficeItemKind::Office); }

// The held item fills the manager's one slot, so `failed` can only queue. Queueing it clears its
// code and error text and sets status and runState to 1. A second press while it waits cancels it
// back to 0 and resets its result size to "--". Once the gate opens, only the held item's success
// and one more post arrive.
TEST(COfficeMissionManager, QueueingResetsTheLastOutcome) {
  GateFactory f;
  Mailbox box;
  COfficeMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  auto held = Doc(L"/d/held.docx");
  auto failed = Doc(L"/d/failed.docx");
  failed->code = -3;
  failed->errorText = L"输出路径错误";
  failed->status = 3;
  failed->runState = 2;
  failed->resultSizeText = L"1 KB";
  m.AddMission(held);  // takes the one slot
  f.gate.WaitRunning(1);
  m.ConvertOne(failed, failed->runState.load());
  {
    std::lock_guard lock(failed->mutex);
    EXPECT_EQ(failed->code, 0);
    EXPECT_EQ(failed->errorText, L"");
  }
  EXPECT_EQ(failed->status.load(), 1);
  EXPECT_EQ(failed->runState.load(), 1);
  // Its row button again while it waits: cancelled, back to idle.
  m.ConvertOne(failed, failed->runState.load());
  EXPECT_EQ(failed->status.load(), 0);
  EXPECT_EQ(failed->runState.load(), 0);
  {
    std::lock_guard lock(failed->mutex);
    EXPECT_EQ(failed->resultSizeText, L"--");
  }
  f.gate.Open();
  const auto posts = box.WaitAllDone();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0], (Post{kMissionSucceeded, MissionDoneLParam(held->seq)}));
  std::map<std::wstring, std::wstring> results;
  m.TakeResults(results);
  EXPECT_TRUE(results.empty());  // these pages keep no summary
}

// Item 0 runs and item 1 waits when StartAll comes. The factory sees each item once, so StartAll
// queues only items 2 and 3. Item 2 had runState 2 and still runs again.
TEST(CPDFMissionManager, StartAllLeavesQueuedAndRunningItemsAlone) {
  GateFactory f;
  Mailbox box;
  CPDFMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  std::vector<OfficeItemPtr> items;
  for (int i = 0; i < 4; ++i) items.push_back(std::make_shared<CPOfficeItem>(L"/d/" + std::to_wstring(i) + L".pdf",
                                                                           OfficeItemKind::Pdf));
  m.AddMission(items[0]);
  f.gate.WaitRunning(1);
  m.AddMission(items[1]);
  items[2]->runState = 2;  // finished earlier: runs again
  m.StartAll(items);
  {
    std::lock_guard lock(f.mutex);
    EXPECT_EQ(f.created, (std::vector<OfficeItemPtr>{items[0], items[1], items[2], items[3]}));
  }
  // The row button of the running item cancels it; the rest still run.
  m.ConvertOne(items[0], items[0]->runState.load());
  // After item 0's cancel, a next mission must be running before the gate opens. The five posts
  // are then one cancel, three missions and one more post.
  const auto posts = [&] {
    f.gate.WaitRunning(1);
    f.gate.Open();
    return box.WaitAllDone();
  }();
  ASSERT_EQ(posts.size(), 5u);
  EXPECT_EQ(posts[0], (Post{kMissionCancelled, MissionDoneLParam(items[0]->seq)}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(items[i]->status.load(), 2) << i;
  EXPECT_EQ(items[0]->runState.load(), 0);
}

// The third argument allows three missions at once: with eight items, exactly three enter Run. All
// eight report status 1, running and queued alike. Each finished mission posts once, and one extra
// post carries kMissionsAllDone, making nine.
TEST(COfficeMissionManager, SlotsLimitConcurrentMissions) {
  GateFactory f;
  Mailbox box;
  COfficeMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); }, 3);
  std::vector<OfficeItemPtr> items;
  for (int i = 0; i < 8; ++i) items.push_back(Doc(L"/d/" + std::to_wstring(i) + L".pptx"));
  m.StartAll(items);
  f.gate.WaitRunning(3);
  EXPECT_EQ(m.Running(), 3);
  {
    std::lock_guard lock(f.gate.mutex);
    EXPECT_EQ(f.gate.running, 3);
  }
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const OfficeItemPtr& i) { return i->status == 1; }), 8);
  f.gate.Open();
  const auto posts = box.WaitAllDone();
  EXPECT_EQ(posts.size(), 9u);
  EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [](const Post& p) { return p.l == kMissionsAllDone; }), 1);
}

}  // namespace
