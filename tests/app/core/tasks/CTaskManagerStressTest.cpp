// Many threads adding, cancelling and running keyed tasks at once. Built and
// run under ThreadSanitizer as well (CTest label "tsan").
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/core/tasks/CTaskManager.h"

using namespace tw::core;

namespace {

// Counts the tasks inside Run at the same moment, and the highest such count seen, across all
// tasks that share one Meter.
struct Meter {
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
};

class QuickTask : public ITask {
 public:
  explicit QuickTask(Meter* meter) : meter_(meter) {}
  bool Run() override {
    // Raises peak to now unless a higher value is already stored. A failed compare_exchange_weak
    // reloads peak, so the loop ends once peak is at least now.
    const int now = meter_->running.fetch_add(1) + 1;
    int peak = meter_->peak.load();
    while (now > peak && !meter_->peak.compare_exchange_weak(peak, now)) {
    }
    runs.fetch_add(1);
    // Yielding keeps each task running long enough for others to overlap it, and a Cancel cuts the
    // wait short.
    for (int i = 0; i < 50 && !stop.load(); ++i) std::this_thread::yield();
    meter_->running.fetch_sub(1);
    return true;
  }
  bool Cancel() override {
    cancels.fetch_add(1);
    stop.store(true);
    return true;
  }
  std::atomic<int> runs{0};
  std::atomic<int> cancels{0};
  std::atomic<bool> stop{false};

 private:
  Meter* meter_;
};

// A stuck pool fails here instead of hanging the run.
bool WaitDrained(CTaskManager& pool) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Drained means no worker is busy and no task is still listed.
  while (pool.IsBusy() || pool.GetTaskCount() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

constexpr int kAdders = 4;
constexpr int kPerAdder = 400;
constexpr int kKeys = 120;  // far fewer keys than tasks: many duplicates
constexpr int kMaxWorkers = 4;

std::vector<std::shared_ptr<QuickTask>> AddMany(CTaskManager& pool, Meter& meter, const std::function<void(int)>& extra) {
  std::mutex mutex;
  std::vector<std::shared_ptr<QuickTask>> all;  // guarded by mutex
  std::vector<std::thread> adders;
  for (int a = 0; a < kAdders; ++a) {
    adders.emplace_back([&, a] {
      for (int i = 0; i < kPerAdder; ++i) {
        auto task = std::make_shared<QuickTask>(&meter);
        {
          std::lock_guard lock(mutex);
          all.push_back(task);
        }
        // Keys come from (a * 7919 + i) % 120, so 1600 adds share 120 keys. For example, adder 1's
        // first add and adder 0's 120th add both use k119.
        pool.AddTask(L"k" + std::to_wstring((a * 7919 + i) % kKeys), task);
        if (extra) extra(i);
      }
    });
  }
  for (auto& t : adders) t.join();
  return all;
}

// With nothing cancelled, each task runs at most once and is never cancelled. A task that never
// ran must still be Pending, and at most four tasks run at once.
TEST(CTaskManagerStressTest, EveryListedTaskRunsOnceWithinTheWorkerLimit) {
  Meter meter;
  CTaskManager pool;
  pool.SetMaxWorkers(kMaxWorkers);
  auto all = AddMany(pool, meter, nullptr);
  ASSERT_TRUE(WaitDrained(pool)) << "a listed task was left without a worker";
  int ran = 0;
  for (const auto& task : all) {
    EXPECT_LE(task->runs.load(), 1);
    EXPECT_EQ(task->cancels.load(), 0);
    if (task->runs.load() == 0) {
      EXPECT_TRUE(task->HasState(Pending));  // dropped as a duplicate
    }
    ran += task->runs.load();
  }
  EXPECT_GT(ran, 0);
  EXPECT_LE(meter.peak.load(), kMaxWorkers);
}

TEST(CTaskManagerStressTest, CancellingWhileRunningReportsEachTaskOnce) {
  Meter meter;
  CTaskManager pool;
  pool.SetMaxWorkers(kMaxWorkers);
  std::atomic<bool> adding{true};
  // Races the adders: every third round cancels everything without joining, and other rounds
  // cancel one key. Meanwhile the adders read the key list every 50 adds.
  std::thread canceller([&] {
    int round = 0;
    while (adding.load()) {
      if (++round % 3 == 0) {
        pool.CancelAll(false);
      } else {
        pool.CancelTask(L"k" + std::to_wstring(round % kKeys));
      }
      std::this_thread::yield();
    }
  });
  auto all = AddMany(pool, meter, [&](int i) {
    if (i % 50 == 0) pool.GetTaskKeys();
  });
  adding = false;
  canceller.join();
  // The final CancelAll joins the workers, so afterwards nothing runs or is listed, and no task
  // ran or was cancelled twice.
  EXPECT_TRUE(pool.CancelAll(true));
  EXPECT_FALSE(pool.IsBusy());
  EXPECT_EQ(pool.GetTaskCount(), 0);
  for (const auto& task : all) {
    EXPECT_LE(task->runs.load(), 1);
    EXPECT_LE(task->cancels.load(), 1);
  }
  EXPECT_LE(meter.peak.load(), kMaxWorkers);
}

// Without SetMaxWorkers the pool runs one task at a time, so peak must stay 1. Draining every 100
// adds shows that no added task was stranded.
TEST(CTaskManagerStressTest, ATaskAddedAsTheLastWorkerLeavesStillRuns) {
  Meter meter;
  CTaskManager pool;
  for (int i = 0; i < 1500; ++i) {
    auto task = std::make_shared<QuickTask>(&meter);
    pool.AddTask(L"t" + std::to_wstring(i), task);
    // No waiting for the previous worker to leave: each add races it.
    if (i % 100 == 99) {
      ASSERT_TRUE(WaitDrained(pool)) << "stuck after task " << i;
    }
  }
  ASSERT_TRUE(WaitDrained(pool));
  EXPECT_EQ(meter.peak.load(), 1);
}

}  // namespace
