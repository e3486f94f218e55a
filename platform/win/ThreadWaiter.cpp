#include "platform/win/ThreadWaiter.h"

#include "platform/win/MessageQueue.h"

namespace tw {

std::shared_ptr<ThreadWaiter> ThreadWaiter::ForCurrentThread() {
  thread_local std::shared_ptr<ThreadWaiter> waiter = std::make_shared<ThreadWaiter>();
  return waiter;
}

void ThreadWaiter::Wake(const std::function<void()>& change) {
  {
    std::lock_guard lock(mutex_);
    if (change) change();
    ++wakes_;
  }
  wakeUp_.notify_all();
}

void ThreadWaiter::WaitServingSends(const std::function<bool()>& done) {
  std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentIfAny();
  for (;;) {
    if (queue) queue->ServeSends();
    std::unique_lock lock(mutex_);
    if (done()) return;
    // Lock order: waiter, then queue. A send that arrives after this test
    // wakes us through Wake, which needs the mutex we hold until wait().
    if (queue && queue->HasSends()) continue;
    const std::uint64_t seen = wakes_;
    wakeUp_.wait(lock, [&] { return wakes_ != seen; });
  }
}

}  // namespace tw
