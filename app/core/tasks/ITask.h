#pragma once
// A unit of work for CTaskManager. Tasks are shared between their creator and
// the pool; the pool calls Run on a worker thread and Cancel on the thread
// that cancels.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tw::core {

// Bits of ITask::state.
enum TaskState : std::uint32_t {
  Pending = 0x01,          // waiting to run
  Running = 0x02,          // a worker took it; stays set after Run returns
  CancelRequested = 0x04,  // a cancel was asked for and not yet finished
  Cancelled = 0x08,        // Cancel has been (or is being) called, once
};

class ITask {
 public:
  ITask() = default;
  virtual ~ITask() = default;
  ITask(const ITask&) = delete;
  ITask& operator=(const ITask&) = delete;

  // The work. Must return soon after Cancel is called on another thread, and
  // must not wait for the thread that cancels the pool (for example by
  // sending it a window message while it joins).
  virtual bool Run() = 0;
  // Asks Run to stop, or reports a task that never ran as cancelled. Called
  // at most once per task.
  virtual bool Cancel() = 0;
  // Every task is ready; the pool never asks.
  virtual bool IsReady() { return true; }

  bool HasState(std::uint32_t bits) const { return (state.load() & bits) == bits; }

  // Guards changes of state; readers may read state without it. Lock order:
  // a task's mutex before the pool's list lock.
  std::mutex mutex;
  std::atomic<std::uint32_t> state{Pending};
};

}  // namespace tw::core
