#pragma once
// Tasks for the pool's tests: they record what happened to them, and can be
// held inside Run until a test releases them.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/tasks/ITask.h"

namespace tasktest {

// Shared record of the order in which tasks started and ended.
class Journal {
 public:
  void Add(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;  // guarded by mutex_
};

// A gate that Run waits at until Open (or until the task is cancelled).
class GatedTask : public tw::core::ITask {
 public:
  GatedTask(std::string name, Journal* journal, bool gated) : name_(std::move(name)), journal_(journal), open_(!gated) {}

  bool Run() override {
    runs.fetch_add(1);
    if (journal_) journal_->Add("start " + name_);
    {
      std::unique_lock lock(mutex_);
      started_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_ || stop_; });
    }
    if (journal_) journal_->Add("end " + name_);
    return true;
  }
  bool Cancel() override {
    cancels.fetch_add(1);
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    return true;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }
  bool Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

  std::atomic<int> runs{0};
  std::atomic<int> cancels{0};

 private:
  const std::string name_;
  Journal* const journal_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_;            // guarded by mutex_
  bool stop_ = false;     // guarded by mutex_
  bool started_ = false;  // guarded by mutex_
};

}  // namespace tasktest
