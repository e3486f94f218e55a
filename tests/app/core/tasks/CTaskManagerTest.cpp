/*
 * Exercises CTaskManager, a pool that lists tasks by key and runs them on worker threads, one at a
 * time unless SetMaxWorkers allows more. With SetMaxWorkers(0) every task stays pending, so the
 * list can be inspected. Gated tasks hold their worker until opened or cancelled, which lets a
 * test fix how many run at once. Further tests cover cancelling, a task that cancels or destroys
 * its own pool, the notify window's messages, and the JNVector and CStateUtil helpers.
 */
#include "app/core/tasks/CTaskManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/core/tasks/CStateUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "tests/app/core/tasks/TaskTestSupport.h"

using namespace tw::core;

namespace {

using tasktest::GatedTask;
using tasktest::Journal;

// Gated tasks block inside Run until Open or Cancel is called, holding their worker the whole
// time.
std::shared_ptr<GatedTask> Gated(const std::string& name, Journal* journal = nullptr) {
  return std::make_shared<GatedTask>(name, journal, true);
}

// Waits until the pool has no active worker (the pool runs on its own
// threads; there is no message to wait for without a notify window).
void WaitIdle(CTaskManager& pool) {
  while (pool.IsBusy() || pool.GetTaskCount() > 0) std::this_thread::yield();
}

// The default pool runs tasks one at a time in the order they were added, so the journal
// alternates start and end.
TEST(CTaskManagerTest, OneWorkerRunsTasksOneAfterAnotherInOrder) {
  Journal journal;
  CTaskManager pool;
  for (const char* name : {"a", "b", "c"}) pool.AddTask(std::wstring(name, name + 1), std::make_shared<GatedTask>(name, &journal, false));
  WaitIdle(pool);
  EXPECT_EQ(journal.Events(), (std::vector<std::string>{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

// With two workers, a and b take both of them; c stays Pending until b is opened and frees a
// worker.
TEST(CTaskManagerTest, TwoWorkersRunTwoTasksAndTheThirdWaitsForAFreeOne) {
  CTaskManager pool;
  pool.SetMaxWorkers(2);
  auto a = Gated("a"), b = Gated("b"), c = Gated("c");
  pool.AddTask(L"a", a);
  pool.AddTask(L"b", b);
  pool.AddTask(L"c", c);
  a->WaitStarted();
  b->WaitStarted();
  EXPECT_FALSE(c->Started());
  EXPECT_TRUE(c->HasState(Pending));
  b->Open();
  c->WaitStarted();
  a->Open();
  c->Open();
  WaitIdle(pool);
  EXPECT_EQ(a->runs + b->runs + c->runs, 3);
}

// The second task under k is dropped and the first is kept. GetTaskAt follows insertion order, and
// index 3, past the end, gives null. GetTaskKeys lists the keys sorted. GetTask on an unknown key
// throws a const wchar_t*.
TEST(CTaskManagerTest, ADuplicateKeyIsDroppedAndListsStayInOrder) {
  CTaskManager pool;
  pool.SetMaxWorkers(0);  // nothing runs, so the list can be inspected
  auto first = Gated("first");
  auto second = Gated("second");
  pool.AddTask(L"k", first);
  pool.AddTask(L"k", second);
  pool.AddTask(L"b", Gated("b"));
  pool.AddTask(L"a", Gated("a"));
  EXPECT_EQ(pool.GetTaskCount(), 3);
  EXPECT_EQ(pool.GetTask(L"k"), first);
  EXPECT_EQ(pool.GetTaskAt(0), first);
  EXPECT_EQ(pool.GetTaskAt(3), nullptr);
  EXPECT_EQ(pool.GetTaskKeys(), (std::vector<std::wstring>{L"a", L"b", L"k"}));
  EXPECT_THROW(pool.GetTask(L"missing"), const wchar_t*);
  EXPECT_FALSE(pool.IsBusy());
}

// A pending task is removed and cancelled once, and its state goes from Pending to Cancelled.
// Later cancels of that key, or of an unknown key, return false.
TEST(CTaskManagerTest, CancellingAPendingTaskRemovesItAndCallsCancelOnce) {
  CTaskManager pool;
  pool.SetMaxWorkers(0);
  auto task = Gated("t");
  pool.AddTask(L"t", task);
  EXPECT_TRUE(pool.CancelTask(L"t"));
  EXPECT_FALSE(pool.HasTask(L"t"));
  EXPECT_EQ(task->cancels, 1);
  EXPECT_EQ(task->runs, 0);
  EXPECT_TRUE(task->HasState(Cancelled));
  EXPECT_FALSE(task->HasState(Pending));
  EXPECT_FALSE(pool.CancelTask(L"t"));
  EXPECT_FALSE(pool.CancelTask(L"never"));
}

TEST(CTaskManagerTest, CancelAllWithoutJoiningEmptiesAnIdlePool) {
  CTaskManager pool;
  pool.SetMaxWorkers(0);
  std::vector<std::shared_ptr<GatedTask>> all;
  for (int i = 0; i < 5; ++i) {
    all.push_back(Gated("t"));
    pool.AddTask(std::to_wstring(i), all.back());
  }
  EXPECT_TRUE(pool.CancelAll(false));
  EXPECT_EQ(pool.GetTaskCount(), 0);
  for (const auto& task : all) EXPECT_EQ(task->cancels, 1);
}

// The three started tasks ran once, and all six tasks are cancelled exactly once, whether running
// or waiting.
TEST(CTaskManagerTest, CancelAllStopsRunningTasksOnceAndJoinsTheWorkers) {
  CTaskManager pool;
  pool.SetMaxWorkers(3);
  std::vector<std::shared_ptr<GatedTask>> all;
  for (int i = 0; i < 6; ++i) {
    all.push_back(Gated("t"));
    pool.AddTask(std::to_wstring(i), all.back());
  }
  for (int i = 0; i < 3; ++i) all[i]->WaitStarted();
  EXPECT_TRUE(pool.CancelAll(true));
  EXPECT_FALSE(pool.IsBusy());
  EXPECT_EQ(pool.GetTaskCount(), 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(all[i]->cancels, 1) << i;
    // A waiting task may start in the moment a cancelled one frees its worker.
    if (i < 3) {
      EXPECT_EQ(all[i]->runs, 1) << i;
    }
    EXPECT_LE(all[i]->runs, 1) << i;
  }
}

// Runs a function; tells when the pool's last hold on it is gone.
class CallTask : public ITask {
 public:
  // The destructor fulfils the promise, so a test waiting on it knows the last shared_ptr to the
  // task, including the pool's, is gone.
  CallTask(std::function<void()> body, std::promise<void>* gone) : body_(std::move(body)), gone_(gone) {}
  ~CallTask() override {
    if (gone_) gone_->set_value();
  }
  bool Run() override {
    body_();
    return true;
  }
  bool Cancel() override { return true; }

 private:
  std::function<void()> body_;
  std::promise<void>* gone_;
};

// CancelAll(true) runs on one of the pool's own workers. It cancels and joins the other worker but
// does not wait for its own thread.
TEST(CTaskManagerTest, ATaskCancellingItsOwnPoolJoinsTheOtherWorkersOnly) {
  CTaskManager pool;
  pool.SetMaxWorkers(2);
  auto other = Gated("other");
  pool.AddTask(L"other", other);
  other->WaitStarted();
  std::promise<void> gone;
  pool.AddTask(L"self", std::make_shared<CallTask>([&] { pool.CancelAll(true); }, &gone));
  gone.get_future().wait();
  EXPECT_EQ(other->cancels.load(), 1);
  WaitIdle(pool);
  EXPECT_EQ(pool.GetTaskCount(), 0);
  // The pool still works afterwards.
  auto later = std::make_shared<GatedTask>("later", nullptr, false);
  pool.AddTask(L"later", later);
  WaitIdle(pool);
  EXPECT_EQ(later->runs.load(), 1);
}

// Resetting the unique_ptr destroys the pool from inside one of its workers; the other task still
// gets its Cancel.
TEST(CTaskManagerTest, ATaskMayDestroyItsOwnPool) {
  auto pool = std::make_unique<CTaskManager>();
  pool->SetMaxWorkers(2);
  auto other = Gated("other");
  pool->AddTask(L"other", other);
  other->WaitStarted();
  std::promise<void> gone;
  pool->AddTask(L"self", std::make_shared<CallTask>([&] { pool.reset(); }, &gone));
  // The task ends, its worker lets go of it without touching the freed pool.
  gone.get_future().wait();
  EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(other->cancels.load(), 1);
}

// ReactivateTask fails while the worker limit is 0 and succeeds once it is 1; StartWorker then
// runs the task.
TEST(CTaskManagerTest, ReactivatedTaskRunsWhenAWorkerIsStarted) {
  CTaskManager pool;
  pool.SetMaxWorkers(0);
  auto task = std::make_shared<GatedTask>("t", nullptr, false);
  pool.AddTask(L"t", task);
  EXPECT_FALSE(pool.ReactivateTask(task));  // no worker may start yet
  pool.SetMaxWorkers(1);
  ASSERT_TRUE(pool.ReactivateTask(task));
  pool.StartWorker();
  WaitIdle(pool);
  EXPECT_EQ(task->runs, 1);
}

// The window should get UM_TASK_QUEUE_DRAINED and then UM_TASK_THREADS_EXITED, both carrying the
// pool's address as lParam. The second message ends the loop. A 10-second timer ends it with a
// failure if neither message arrives.
TEST(CTaskManagerTest, TheNotifyWindowHearsDrainedThenExitedWithThePool) {
  CTaskManager pool;
  tw::ModalLoop loop;
  std::vector<std::pair<tw::UINT, tw::LPARAM>> heard;
  constexpr tw::UINT_PTR kWatchdog = 1;
  tw::HWND window = tw::CreateMessageWindow(L"Notify", L"", [&](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
    if (m == UM_TASK_QUEUE_DRAINED || m == UM_TASK_THREADS_EXITED) heard.emplace_back(m, l);
    if (m == UM_TASK_THREADS_EXITED) loop.End(0);
    if (m == tw::WM_TIMER && w == kWatchdog) {
      ADD_FAILURE() << "the pool never reported";
      loop.End(1);
    }
    return 0;
  });
  tw::SetTimer(window, kWatchdog, 10000);
  pool.SetNotifyWindow(window);
  pool.AddTask(L"t", std::make_shared<GatedTask>("t", nullptr, false));
  loop.Run();
  const auto self = reinterpret_cast<tw::LPARAM>(&pool);
  EXPECT_EQ(heard, (std::vector<std::pair<tw::UINT, tw::LPARAM>>{{UM_TASK_QUEUE_DRAINED, self}, {UM_TASK_THREADS_EXITED, self}}));
  tw::DestroyWindow(window);
}

// After RemoveAt(1), c moves to index 1 and the key b is gone. GetAt past the end gives 0, Add on
// a listed key replaces its value in place, and Get on a missing key throws a fixed message.
TEST(JNVectorTest, RemoveAtKeepsTheIndexConsistent) {
  JNVector<std::wstring, int> v;
  v.Add(L"a", 1);
  v.Add(L"b", 2);
  v.Add(L"c", 3);
  v.RemoveAt(1);
  EXPECT_EQ(v.Count(), 2u);
  EXPECT_FALSE(v.Has(L"b"));
  EXPECT_EQ(v.Get(L"a"), 1);
  EXPECT_EQ(v.Get(L"c"), 3);
  EXPECT_EQ(v.GetAt(1), 3);
  EXPECT_EQ(v.GetAt(7), 0);
  v.Add(L"a", 10);  // a listed key is replaced in place
  EXPECT_EQ(v.GetAt(0), 10);
  EXPECT_EQ(v.Count(), 2u);
  try {
    v.Get(L"b");
    ADD_FAILURE() << "no throw";
  } catch (const wchar_t* text) {
    EXPECT_STREQ(text, L"call JNVector<KEY, VALUE>::Get(KEY key):\n在数组中找不到对应的key");
  }
}

// HasState(mask) is true only when every bit of mask is set, so 0 always passes. After
// SetState(5), 4 passes but 6 fails. AddState(2) makes 7, and RemoveState(1) then leaves 6.
TEST(CStateUtilTest, BitsAreSetAddedRemovedAndTested) {
  struct Business : CStateUtil {};
  Business b;
  EXPECT_TRUE(b.HasState(0));
  b.SetState(0x5);
  EXPECT_TRUE(b.HasState(0x4));
  EXPECT_FALSE(b.HasState(0x6));
  b.AddState(0x2);
  EXPECT_TRUE(b.HasState(0x7));
  b.RemoveState(0x1);
  EXPECT_FALSE(b.HasState(0x1));
  EXPECT_TRUE(b.HasState(0x6));
}

}  // namespace
