#pragma once
// A nested loop owned by a dialog (or anything modal): Run delivers the
// thread's messages until End is called or a quit arrives. It may be nested in
// any other loop of the same thread. A quit ends it and stays pending, so the
// loops around it end too.
#include <atomic>
#include <memory>

namespace tw {

class MessageQueue;

class ModalLoop {
 public:
  ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // Runs on the calling thread; returns the code given to End, or -1 when a
  // quit ended the loop.
  int Run();
  // Ends the loop; callable from any thread (usually from a handler that Run
  // delivered). Ending before Run makes Run return at once.
  void End(int result);
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  std::shared_ptr<MessageQueue> queue_;
  std::atomic<bool> ended_{false};
  std::atomic<int> result_{0};
};

}  // namespace tw
