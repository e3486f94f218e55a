#pragma once
// One wake-up point per thread. A thread that blocks inside the message layer
// (a cross-thread send, a join) sleeps here; whoever may change what it waits
// for (a send that arrives for its queue, the answer to its own send, the end
// of a worker it joins) calls Wake.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tw {

class ThreadWaiter {
 public:
  static std::shared_ptr<ThreadWaiter> ForCurrentThread();

  // Runs change under the waiter's mutex and wakes the thread.
  void Wake(const std::function<void()>& change);

  // Blocks until done (read under the waiter's mutex) is true. Before each
  // sleep the calling thread serves the sends waiting for its own queue.
  void WaitServingSends(const std::function<bool()>& done);

 private:
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::uint64_t wakes_ = 0;  // guarded by mutex_
};

}  // namespace tw
