// Mission queueing, worker slots, cancel and the report of each mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ui/missions/CPMissionManager.h"
#include "tests/app/ui/missions/MissionMailbox.h"

using namespace tw::ui;

namespace {

using Mailbox = twtest::MissionMailbox;
using Post = twtest::MissionPost;

// Runs until released or cancelled; records concurrency.
struct Gate {
  // Guards every Gate field below and each GateMission's cancelled_ flag; cv waits on it.
  std::mutex mutex;
  std::condition_variable cv;
  // Once set, it is never reset, so every waiting mission and every later one runs straight
  // through.
  bool open = false;
  // The number of missions currently inside Run's wait; WaitRunning polls it.
  int running = 0;
  // The highest count of missions waiting at once.
  int peak = 0;
  // Paths in the order their missions entered Run.
  std::vector<std::wstring> order;
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

class GateMission : public CPIMission {
 public:
  GateMission(InfoItemPtr it, Gate& gate, std::wstring error) : CPIMission(std::move(it)), gate_(gate), error_(std::move(error)) {}
  // Start order and concurrency are recorded under the gate's lock. The item's mutex is taken only
  // after that lock is released, so the two are never held together.
  int Run() override {
    std::unique_lock lock(gate_.mutex);
    gate_.order.push_back(item->path);
    gate_.peak = std::max(gate_.peak, ++gate_.running);
    // The predicate also reads cancelled_, so a Cancel that lands before the wait begins still
    // ends it without needing the notify.
    gate_.cv.wait(lock, [&] { return gate_.open || cancelled_; });
    --gate_.running;
    lock.unlock();
    std::lock_guard itemLock(item->mutex);
    // A cancelled mission writes "cancelled"; otherwise it writes the factory's error for its
    // path, which is empty when none was set.
    item->errorText = cancelled_ ? L"cancelled" : error_;
    item->runState = 2;
    return 0;
  }
  // Every GateMission shares one condition variable, so notify_all wakes them all; only the one
  // whose flag is set leaves its wait.
  bool Cancel() override {
    std::lock_guard lock(gate_.mutex);
    cancelled_ = true;
    gate_.cv.notify_all();
    return true;
  }

 private:
  Gate& gate_;
  std::wstring error_;
  bool cancelled_ = false;  // guarded by gate_.mutex
};

class GateFactory : public CPMissionCreateFactory {
 public:
  std::unique_ptr<TMission<CPInfoItem>> CreateMission(const InfoItemPtr& item) override {
    // Counts every mission the manager asks for, so a second add of a queued item can be seen
    // creating none.
    ++created;
    // errors[item->path] inserts an empty text for a path with no entry.
    return std::make_unique<GateMission>(item, gate, errors[item->path]);
  }
  Gate gate;
  std::map<std::wstring, std::wstring> errors;
  std::atomic<int> created{0};
};

// ready sets analysed; an item with analysed false stays queued while ready items run ahead of it.
InfoItemPtr ReadyItem(const std::wstring& path, bool ready = true) {
  auto item = std::make_shared<CPInfoItem>(path);
  item->analysed = ready;
  return item;
}

// Yields with the lock released on each turn, so missions can enter Run, until n of them wait at
// the gate; there is no deadline.
void WaitRunning(Gate& g, int n) {
  std::unique_lock lock(g.mutex);
  while (g.running < n) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
}

// The gate is already open, so each mission ends as soon as it starts. /a is added twice but
// created once; the ready /b runs first and fails, and /a runs only after it is marked analysed.
TEST(CPMissionManager, QueuesOnceRunsReadyFirstAndKeepsFirstResult) {
  GateFactory f;
  Mailbox box;
  f.errors[L"/b"] = L"broken";
  auto a = ReadyItem(L"/a", false);
  auto b = ReadyItem(L"/b");
  {
    CPMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
    f.gate.Open();
    m.AddMission(a);
    m.AddMission(a);
    EXPECT_EQ(a->runState.load(), 1);
    m.AddMission(b);
    EXPECT_EQ(f.created.load(), 2);
    box.WaitPosts(1);  // b ran while a waits for its analysis
    {
      std::lock_guard lock(a->mutex);
      // Setting analysed makes the queued /a ready to run.
      a->analysed = true;
    }
    // Expected: /b's failure, then /a's success, then one all-done post; each done post carries
    // its item's seq, read back by MissionDoneSeq.
    auto posts = box.WaitAllDone();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].w, kMissionFailed);
    EXPECT_EQ(MissionDoneSeq(posts[0].l), b->seq);
    EXPECT_EQ(posts[1].w, kMissionSucceeded);
    EXPECT_EQ(MissionDoneSeq(posts[1].l), a->seq);
    EXPECT_EQ(posts[2].l, kMissionsAllDone);
    EXPECT_EQ(f.gate.order, (std::vector<std::wstring>{L"/b", L"/a"}));

    f.errors[L"/b"] = L"";
    m.AddMission(b);  // second run of /b succeeds; the first message stays
    // Posts accumulate, so a count of 2 waits for the all-done post of the second run.
    box.WaitAllDone(2);
    // The stale entry shows that TakeResults replaces the map's contents rather than merging into
    // them.
    std::map<std::wstring, std::wstring> results{{L"stale", L"x"}};
    m.TakeResults(results);
    EXPECT_EQ(results, (std::map<std::wstring, std::wstring>{{L"/a", L""}, {L"/b", L"broken"}}));
    // A second take yields an empty map, because the first take emptied the manager's results.
    m.TakeResults(results);
    EXPECT_TRUE(results.empty());
  }
}

// Three ready missions on a manager with the default slot count; only one is expected to start.
TEST(CPMissionManager, DestroyingTheManagerStopsTheRunningMissionAndDropsTheQueue) {
  GateFactory f;
  auto m = std::make_unique<CPMissionManager>(&f, [](tw::UINT, tw::WPARAM, tw::LPARAM) {});
  for (int i = 0; i < 3; ++i) m->AddMission(ReadyItem(L"/" + std::to_wstring(i)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto runningNow = [&] {
    std::lock_guard lock(f.gate.mutex);
    return f.gate.running;
  };
  while (runningNow() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(runningNow(), 1);
  // The mission never ends by itself: only a cancel lets the join return.
  std::atomic<bool> destroyed{false};
  // Destroys the manager on another thread, so a destructor that blocks shows up as a timeout
  // instead of a hang.
  std::thread closer([&] {
    m.reset();
    destroyed = true;
  });
  const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!destroyed && std::chrono::steady_clock::now() < stopBy) std::this_thread::yield();
  const bool stoppedByItself = destroyed.load();
  if (!stoppedByItself) f.gate.Open();  // lets the join end so the test can report
  closer.join();
  EXPECT_TRUE(stoppedByItself) << "the manager waited for the running mission instead of cancelling it";
  std::lock_guard lock(f.gate.mutex);
  // Only /0 may ever have started; a queued mission started during the shutdown would add its path
  // here.
  EXPECT_EQ(f.gate.order, std::vector<std::wstring>{L"/0"}) << "queued missions ran during the shutdown";
}

// Four ready items and one slot. CancelAll resets the three queued items and cancels the running
// one, which then reports kMissionCancelled, followed by the all-done post.
TEST(CPMissionManager, CancelAllResetsQueuedAndStopsRunning) {
  GateFactory f;
  Mailbox box;
  CPMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  std::vector<InfoItemPtr> items;
  for (int i = 0; i < 4; ++i) items.push_back(ReadyItem(L"/" + std::to_wstring(i)));
  for (auto& it : items) m.AddMission(it);
  WaitRunning(f.gate, 1);
  m.CancelMission(ReadyItem(L"/other"));  // neither queued nor running: no change
  m.CancelAll();
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(items[i]->runState.load(), 0);
    std::lock_guard lock(items[i]->mutex);
    EXPECT_EQ(items[i]->statusText, L"--");
  }
  auto posts = box.WaitAllDone();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].w, kMissionCancelled);  // whatever its error text
  EXPECT_EQ(MissionDoneSeq(posts[0].l), items[0]->seq);
  // Only the first item ever reached Run.
  EXPECT_EQ(f.gate.order.size(), 1u);
}

// The item is released and cancelled while running, and the test drops its reference. The manager
// must keep the item alive until its mission ends, then let it go.
TEST(CPMissionManager, RemovedItemLivesUntilItsMissionEnds) {
  GateFactory f;
  Mailbox box;
  CPMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  auto item = ReadyItem(L"/gone");
  std::weak_ptr<CPInfoItem> watch = item;
  m.AddMission(item);
  WaitRunning(f.gate, 1);
  item->Release();
  m.CancelMission(item);
  item.reset();  // the list let go
  box.WaitAllDone();
  // The slot dropped the mission after reporting; the item went with it.
  for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::yield();
  EXPECT_TRUE(watch.expired());
}

// Two slots and six missions behind a closed gate, so exactly two wait at once. After opening,
// peak must be 2, with six done posts and the all-done post last.
TEST(CPMissionManager, SlotsLimitConcurrentMissions) {
  GateFactory f;
  Mailbox box;
  CPMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); }, 2);
  for (int i = 0; i < 6; ++i) m.AddMission(ReadyItem(L"/" + std::to_wstring(i)));
  WaitRunning(f.gate, 2);
  // Read while both slots are taken.
  EXPECT_LE(m.Running(), 2);
  f.gate.Open();
  auto posts = box.WaitAllDone();
  EXPECT_EQ(f.gate.peak, 2);
  EXPECT_EQ(std::count_if(posts.begin(), posts.end(), [](const Post& p) { return p.l != kMissionsAllDone; }), 6);
  EXPECT_EQ(posts.back().l, kMissionsAllDone);
}

// Ends on its own almost at once, racing the UI's cancel.
class QuickMission : public CPIMission {
 public:
  // Run returns at once, so the manager's cancel can land before, during or after the mission's
  // run; Cancel counts each call it gets.
  QuickMission(InfoItemPtr it, std::atomic<int>& cancels) : CPIMission(std::move(it)), cancels_(cancels) {}
  int Run() override { return 0; }
  bool Cancel() override {
    cancels_.fetch_add(1);
    return true;
  }

 private:
  std::atomic<int>& cancels_;
};

class QuickFactory : public CPMissionCreateFactory {
 public:
  std::unique_ptr<TMission<CPInfoItem>> CreateMission(const InfoItemPtr& item) override {
    return std::make_unique<QuickMission>(item, cancels);
  }
  std::atomic<int> cancels{0};
};

// The spin before the cancel varies from 0 to 6 yields, moving the cancel across the mission's
// start and end over 300 rounds.
TEST(CPMissionManager, CancelRacingTheEndReportsOnce) {
  for (int round = 0; round < 300; ++round) {
    QuickFactory f;
    Mailbox box;
    CPMissionManager m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
    auto item = ReadyItem(L"/race");
    m.AddMission(item);
    for (int spin = 0; spin < round % 7; ++spin) std::this_thread::yield();
    m.CancelMission(item);
    auto posts = box.WaitAllDone();
    // At most one Cancel reaches the mission.
    EXPECT_LE(f.cancels.load(), 1);
    // Either cancelled while queued (only the all-done message) or reported once.
    ASSERT_LE(posts.size(), 2u);
    if (posts.size() == 2) {
      EXPECT_EQ(MissionDoneSeq(posts[0].l), item->seq);
      // The report follows whether Cancel was called: cancelled if it was, succeeded if not.
      EXPECT_EQ(posts[0].w, f.cancels.load() == 1 ? kMissionCancelled : kMissionSucceeded);
    } else {
      // No report means the cancel took the item out of the queue and reset it.
      EXPECT_EQ(item->runState.load(), 0);
    }
  }
}

// An item whose run state is slow to read, as on a busy machine: the start
// button's walk over the list then takes longer than a mission.
struct SlowWalkItem {
  struct RunState {
    // Each read sleeps 20 ms and returns 0, so a walk reading four items once each takes at least
    // 80 ms.
    int load() const {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return 0;
    }
  };
  // Always ready, and ResetRun does nothing, so only the slow reads shape the timing.
  bool ReadyForMission() const { return true; }
  void ResetRun() {}
  std::wstring path;
  std::mutex mutex;
  std::wstring errorText;
  std::uint64_t seq = 0;
  RunState runState;
};

class InstantMission : public TMission<SlowWalkItem> {
 public:
  using TMission::TMission;
  int Run() override { return 0; }
  bool Cancel() override { return true; }
};

class InstantFactory : public TMissionCreateFactory<SlowWalkItem> {
 public:
  std::unique_ptr<TMission<SlowWalkItem>> CreateMission(const std::shared_ptr<SlowWalkItem>& item) override {
    return std::make_unique<InstantMission>(item);
  }
};

// Expects one done post per item plus a single all-done post at the end, even though each mission
// ends before the walk over the list reaches the next item.
TEST(CPMissionManager, StartAllReportsTheRunDoneOnlyAfterEveryItem) {
  InstantFactory f;
  Mailbox box;
  TMissionManager<SlowWalkItem> m(&f, [&](tw::UINT msg, tw::WPARAM w, tw::LPARAM l) { box.Deliver(msg, w, l); });
  std::vector<std::shared_ptr<SlowWalkItem>> items;
  for (int i = 0; i < 4; ++i) items.push_back(std::make_shared<SlowWalkItem>());
  m.StartAll(items);
  const auto posts = box.WaitAllDone();
  ASSERT_EQ(posts.size(), items.size() + 1);
  EXPECT_EQ(posts.back().l, kMissionsAllDone);
}

}  // namespace
