#pragma once
// A thread whose owner can join it while still serving the sends the thread
// makes to the owner's windows. A UI thread that joins a worker with a plain
// std::thread::join deadlocks as soon as that worker sends it a message; Join
// here serves those sends while it waits (posted messages stay queued).
#include <functional>
#include <memory>
#include <thread>

namespace tw {

class ThreadWaiter;

class WorkerThread {
 public:
  WorkerThread() = default;
  // Starts body on a new thread; the creating thread is the owner.
  explicit WorkerThread(std::function<void()> body);
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  // Joins (serving sends) when still joinable.
  ~WorkerThread();

  bool Joinable() const { return thread_.joinable(); }
  // On the owner thread, serves sends until the body has returned; on any
  // other thread, a plain join.
  void Join();

 private:
  struct Finish;
  std::shared_ptr<Finish> finish_;
  std::thread thread_;
};

}  // namespace tw
