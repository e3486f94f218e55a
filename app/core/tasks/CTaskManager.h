#pragma once
// A keyed pool of ITask objects run in insertion order on worker threads, at
// most maxWorkers at a time. Workers start on demand and leave when nothing
// is pending; when the last one leaves the pool posts UM_TASK_QUEUE_DRAINED
// and then UM_TASK_THREADS_EXITED (lParam = the pool) to its notify window.
//
// Locks: the worker-list lock (workers), the counter lock (threads, active,
// maxWorkers), the list lock (the tasks' own JNVector lock), each task's
// mutex and the notify lock. The only nesting is a task's mutex, then the
// list lock. No lock is held while a task runs or is cancelled, or while a
// message is posted. Every operation may be called from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/tasks/ITask.h"
#include "app/core/tasks/JNVector.h"
#include "platform/win/WinTypes.h"

namespace tw::core {

class CTaskManager {
 public:
  CTaskManager() = default;
  // Cancels every task and joins every worker but the calling one (a task
  // may destroy its own pool; its worker then ends when the task returns).
  virtual ~CTaskManager();
  CTaskManager(const CTaskManager&) = delete;
  CTaskManager& operator=(const CTaskManager&) = delete;

  void SetMaxWorkers(int n);
  void SetNotifyWindow(tw::HWND window);

  // Lists the task under key and starts a worker when one is free. A key
  // that is still listed drops the new task without a report.
  void AddTask(const std::wstring& key, std::shared_ptr<ITask> task);
  // Starts one more worker, unless maxWorkers are already active.
  void StartWorker();

  bool HasTask(const std::wstring& key);
  int GetTaskCount();
  std::shared_ptr<ITask> GetTaskAt(std::size_t position);
  std::vector<std::wstring> GetTaskKeys();
  // Throws JNVector's missing-key text for a key that is not listed.
  std::shared_ptr<ITask> GetTask(const std::wstring& key);

  // False when the key is not listed. A pending task leaves the list at once;
  // a running one is marked and leaves when its Run returns. Either way its
  // Cancel runs on this thread, once.
  bool CancelTask(const std::wstring& key);
  // Cancels every listed task; with joinAndClear also joins every worker
  // (so no task may wait for the calling thread) and clears the list. Called
  // by a task, its own worker is not joined: it ends when the task returns.
  bool CancelAll(bool joinAndClear);

  // True while at least one worker is active.
  bool IsBusy(bool countSuspended = false);
  // Makes a listed task that is neither running nor cancel-requested pending
  // again; true when a worker may be started for it (StartWorker).
  bool ReactivateTask(const std::shared_ptr<ITask>& task);

 protected:
  // Counter lock and what it guards; derived pools may set maxWorkers in
  // their constructor.
  std::mutex countMutex;
  int threads = 0;     // workers inside their loop
  int active = 0;      // workers counted as running tasks; equals threads
  int maxWorkers = 1;

 private:
  // poolAlive turns false when a task destroyed the pool on this worker.
  void WorkerLoop(const std::shared_ptr<std::atomic<bool>>& poolAlive);
  // Counts one more worker when fewer than maxWorkers are active; the count
  // and the comparison are one step, so workers started together never
  // exceed the maximum.
  bool ReserveWorker();
  void LaunchWorker();
  std::shared_ptr<ITask> FindPending();
  bool HasPending();
  void RemoveTask(const ITask* task);
  // Returns whether the task was running.
  bool RequestCancel(const std::shared_ptr<ITask>& task);
  void FinishCancel(const std::shared_ptr<ITask>& task);
  void JoinWorkers();
  void NotifyLeft(bool drained, bool exited);

  std::mutex workersMutex;
  std::vector<std::thread> workers;             // guarded by workersMutex
  std::vector<std::thread::id> finishedWorkers;  // guarded by workersMutex

  JNVector<std::wstring, std::shared_ptr<ITask>> tasks;  // guarded by tasks.lock

  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  std::mutex notifyMutex;
  tw::HWND notifyWindow = nullptr;  // guarded by notifyMutex
};

}  // namespace tw::core
