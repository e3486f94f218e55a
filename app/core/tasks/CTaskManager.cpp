#include "app/core/tasks/CTaskManager.h"

#include <algorithm>
#include <sstream>

#include "app/core/ui/WindowMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/Messages.h"

namespace tw::core {

CTaskManager::~CTaskManager() {
  CancelAll(true);
  // Destroyed by one of its own tasks: that worker cannot be joined here. It
  // is let go, and leaves without touching the pool once its task returns.
  std::lock_guard lock(workersMutex);
  for (std::thread& worker : workers) {
    if (worker.get_id() != std::this_thread::get_id()) continue;
    alive->store(false);
    worker.detach();
  }
}

void CTaskManager::SetMaxWorkers(int n) {
  std::lock_guard lock(countMutex);
  maxWorkers = n;
}

void CTaskManager::SetNotifyWindow(tw::HWND window) {
  std::lock_guard lock(notifyMutex);
  notifyWindow = window;
}

void CTaskManager::AddTask(const std::wstring& key, std::shared_ptr<ITask> task) {
  if (!task) return;
  {
    std::lock_guard lock(tasks.lock);
    if (tasks.Has(key)) return;
    tasks.Add(key, std::move(task));
  }
  // After the append: a worker that is leaving either sees this task or has
  // already freed its slot for us.
  StartWorker();
}

void CTaskManager::StartWorker() {
  if (ReserveWorker()) LaunchWorker();
}

bool CTaskManager::ReserveWorker() {
  std::lock_guard lock(countMutex);
  if (active >= maxWorkers) return false;
  ++threads;
  ++active;
  return true;
}

void CTaskManager::LaunchWorker() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(workersMutex);
    // Workers that have left are joined here, so a long-lived pool does not
    // collect ended threads.
    for (auto it = workers.begin(); it != workers.end();) {
      const bool done = std::find(finishedWorkers.begin(), finishedWorkers.end(), it->get_id()) != finishedWorkers.end();
      if (done && it->get_id() != std::this_thread::get_id()) {
        std::erase(finishedWorkers, it->get_id());
        finished.push_back(std::move(*it));
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
    try {
      workers.emplace_back([this, flag = alive] { WorkerLoop(flag); });
    } catch (...) {
      std::lock_guard count(countMutex);
      --threads;
      --active;
      throw;
    }
  }
  for (std::thread& t : finished) t.join();
}

std::shared_ptr<ITask> CTaskManager::FindPending() {
  std::lock_guard lock(tasks.lock);
  for (const auto& task : tasks.values)
    if (task->state.load() & Pending) return task;
  return nullptr;
}

bool CTaskManager::HasPending() { return FindPending() != nullptr; }

void CTaskManager::WorkerLoop(const std::shared_ptr<std::atomic<bool>>& poolAlive) {
  // The slot was counted by ReserveWorker before this thread started.
  for (;;) {
    bool tooMany = false;
    {
      std::lock_guard lock(countMutex);
      tooMany = active > maxWorkers;
    }
    std::shared_ptr<ITask> task = tooMany ? nullptr : FindPending();
    if (task) {
      bool take = false;
      {
        std::lock_guard lock(task->mutex);
        if (task->state.load() & Pending) {
          task->state.fetch_and(~static_cast<std::uint32_t>(Pending));
          task->state.fetch_or(Running);
          take = true;
        }
      }
      if (take) {
        task->Run();
        // The task may have destroyed the pool.
        if (!poolAlive->load()) return;
        RemoveTask(task.get());
      }
      continue;
    }
    int nowActive = 0;
    int nowThreads = 0;
    {
      std::lock_guard lock(countMutex);
      nowActive = --active;
      nowThreads = --threads;
    }
    // A task added while this worker was deciding to leave may have found
    // the pool full; look again now that the slot is free.
    if (!tooMany && HasPending() && ReserveWorker()) continue;
    NotifyLeft(nowActive < 1, nowThreads < 1);
    std::lock_guard lock(workersMutex);
    finishedWorkers.push_back(std::this_thread::get_id());
    return;
  }
}

void CTaskManager::NotifyLeft(bool drained, bool exited) {
  if (!drained && !exited) return;
  tw::HWND window = nullptr;
  {
    std::lock_guard lock(notifyMutex);
    window = notifyWindow;
  }
  if (!window || !tw::IsWindow(window)) return;
  const auto self = reinterpret_cast<tw::LPARAM>(this);
  if (drained) tw::PostMessage(window, UM_TASK_QUEUE_DRAINED, 0, self);
  if (exited) tw::PostMessage(window, UM_TASK_THREADS_EXITED, 0, self);
}

void CTaskManager::RemoveTask(const ITask* task) {
  std::lock_guard lock(tasks.lock);
  for (std::size_t i = 0; i < tasks.values.size(); ++i) {
    if (tasks.values[i].get() == task) {
      tasks.RemoveAt(i);
      return;
    }
  }
}

bool CTaskManager::HasTask(const std::wstring& key) {
  std::lock_guard lock(tasks.lock);
  return tasks.Has(key);
}

int CTaskManager::GetTaskCount() {
  std::lock_guard lock(tasks.lock);
  return static_cast<int>(tasks.Count());
}

std::shared_ptr<ITask> CTaskManager::GetTaskAt(std::size_t position) {
  std::lock_guard lock(tasks.lock);
  return tasks.GetAt(position);
}

std::vector<std::wstring> CTaskManager::GetTaskKeys() {
  std::lock_guard lock(tasks.lock);
  return tasks.Keys();
}

std::shared_ptr<ITask> CTaskManager::GetTask(const std::wstring& key) {
  std::lock_guard lock(tasks.lock);
  return tasks.Get(key);
}

bool CTaskManager::RequestCancel(const std::shared_ptr<ITask>& task) {
  std::lock_guard lock(task->mutex);
  const std::uint32_t state = task->state.load();
  const bool alreadyCancelling = state & (CancelRequested | Cancelled);
  if (state & Running) {
    // Stays listed; its worker removes it when Run returns.
    if (!alreadyCancelling) task->state.fetch_or(CancelRequested);
    return true;
  }
  task->state.fetch_and(~static_cast<std::uint32_t>(Pending));
  if (!alreadyCancelling) task->state.fetch_or(CancelRequested);
  RemoveTask(task.get());  // task mutex, then list lock
  return false;
}

void CTaskManager::FinishCancel(const std::shared_ptr<ITask>& task) {
  bool call = false;
  {
    std::lock_guard lock(task->mutex);
    if (task->state.load() & CancelRequested) {
      task->state.fetch_and(~static_cast<std::uint32_t>(CancelRequested));
      task->state.fetch_or(Cancelled);
      call = true;
    }
  }
  // Only the caller that turned the request into Cancelled reports it, so
  // a task hears Cancel once however many threads cancel it.
  if (call) task->Cancel();
}

bool CTaskManager::CancelTask(const std::wstring& key) {
  std::shared_ptr<ITask> task;
  {
    std::lock_guard lock(tasks.lock);
    if (!tasks.Has(key)) return false;
    task = tasks.Get(key);
  }
  RequestCancel(task);
  FinishCancel(task);
  return true;
}

bool CTaskManager::CancelAll(bool joinAndClear) {
  // Walking the list by position while workers remove finished tasks would
  // step over a running task whenever one before it leaves, and a join would
  // then wait for that task for ever. Instead: cancel every task of a
  // snapshot that is not cancelled yet, until a snapshot has none.
  for (;;) {
    std::vector<std::shared_ptr<ITask>> listed;
    {
      std::lock_guard lock(tasks.lock);
      listed = tasks.values;
    }
    bool cancelledAny = false;
    for (const auto& task : listed) {
      if (task->state.load() & Cancelled) continue;
      RequestCancel(task);
      FinishCancel(task);
      cancelledAny = true;
    }
    if (!cancelledAny) break;
  }
  if (joinAndClear) {
    JoinWorkers();
    std::lock_guard lock(tasks.lock);
    tasks.Clear();
  }
  return true;
}

void CTaskManager::JoinWorkers() {
  for (;;) {
    std::thread worker;
    {
      std::lock_guard lock(workersMutex);
      // A task that cancels its own pool runs on one of its workers, which
      // cannot join itself: it stays listed and ends when its task returns.
      auto it = std::find_if(workers.begin(), workers.end(),
                             [](const std::thread& w) { return w.get_id() != std::this_thread::get_id(); });
      if (it == workers.end()) {
        std::erase_if(finishedWorkers, [](std::thread::id id) { return id != std::this_thread::get_id(); });
        return;
      }
      worker = std::move(*it);
      workers.erase(it);
    }
    std::wostringstream line;
    line << L"线程取消： id " << worker.get_id() << L"\n";
    tw::OutputDebugText(line.str());
    worker.join();
  }
}

bool CTaskManager::IsBusy(bool) {
  std::lock_guard lock(countMutex);
  return active > 0;
}

bool CTaskManager::ReactivateTask(const std::shared_ptr<ITask>& task) {
  if (!task) return false;
  {
    std::lock_guard lock(task->mutex);
    if (!(task->state.load() & (CancelRequested | Running))) task->state.fetch_or(Pending);
  }
  std::lock_guard lock(countMutex);
  return active < maxWorkers;
}

}  // namespace tw::core
