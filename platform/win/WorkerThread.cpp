#include "platform/win/WorkerThread.h"

#include "platform/win/ThreadWaiter.h"

namespace tw {

struct WorkerThread::Finish {
  std::shared_ptr<ThreadWaiter> owner;
  bool done = false;  // guarded by the owner's waiter
};

WorkerThread::WorkerThread(std::function<void()> body) : finish_(std::make_shared<Finish>()) {
  finish_->owner = ThreadWaiter::ForCurrentThread();
  thread_ = std::thread([finish = finish_, body = std::move(body)] {
    // Report the end even when the body throws (the throw still ends the
    // process, as for any thread).
    struct Report {
      std::shared_ptr<Finish> finish;
      ~Report() {
        finish->owner->Wake([&] { finish->done = true; });
      }
    } report{finish};
    body();
  });
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    if (Joinable()) Join();
    finish_ = std::move(other.finish_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

WorkerThread::~WorkerThread() {
  if (Joinable()) Join();
}

void WorkerThread::Join() {
  if (!thread_.joinable()) return;
  if (finish_->owner == ThreadWaiter::ForCurrentThread()) {
    finish_->owner->WaitServingSends([&] { return finish_->done; });
  }
  thread_.join();
}

}  // namespace tw
