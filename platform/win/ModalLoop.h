#pragma once
// A nested loop owned by a dialog (or anything modal): Run delivers the
// thread's messages until End is called or a quit arrives. It may be nested in
// any other loop of the same thread. A quit ends it and stays pending, so the
// loops around it end too.
//
// Objects a handler releases while a nested loop runs may still have a frame
// below that loop (the handler that opened a dialog goes on once the dialog's
// loop returns). RunOutsideNestedLoops defers such deletions until the thread
// is back in its outer loop.
#include <atomic>
#include <functional>
#include <memory>

namespace tw {

class MessageQueue;

// Counts a nested loop of the calling thread for RunOutsideNestedLoops while
// it lives; ModalLoop::Run holds one, and so must any other nested loop (a
// native dialog's).
class NestedLoopScope {
 public:
  NestedLoopScope();
  ~NestedLoopScope();
  NestedLoopScope(const NestedLoopScope&) = delete;
  NestedLoopScope& operator=(const NestedLoopScope&) = delete;
};

// Runs `call` at once when no nested loop runs on the calling thread (and
// the caller is not dispatched from inside another dispatch); else from the
// thread's outer loop once every nested loop has returned and the handlers
// around them have too. Calls still waiting when the thread's loops end are
// dropped, so a call that deletes must only drop a reference to what its
// owner deletes anyway.
void RunOutsideNestedLoops(std::function<void()> call);
// The number of nested loops running on the calling thread.
int NestedLoopDepth();
// Whether the calling thread is inside a nested loop now: a counted one, or a
// dispatch inside another dispatch (a native dialog's loop).
bool InsideNestedLoop();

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
