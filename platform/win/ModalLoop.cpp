#include "platform/win/ModalLoop.h"

#include <vector>

#include "platform/win/MessageQueue.h"

namespace tw {
namespace {

struct Deferred {
  int depth = 0;
  bool armed = false;
  std::vector<std::function<void()>> calls;
};
thread_local Deferred deferred;

// Inside a counted nested loop, or dispatched from inside another dispatch
// (a handler that runs a loop of its own), a frame may still hold what the
// calls delete.
bool Nested() { return deferred.depth > 0 || g_main_depth() > 1; }

void Arm(bool soon);

gboolean RunDeferred(gpointer) {
  deferred.armed = false;
  if (Nested()) {
    // The return from the last counted loop arms it at once; a loop of
    // another kind is looked at again shortly.
    Arm(false);
    return G_SOURCE_REMOVE;
  }
  std::vector<std::function<void()>> calls;
  calls.swap(deferred.calls);
  for (auto& call : calls) call();
  return G_SOURCE_REMOVE;
}

// An idle source (or a short timer while still nested), so the calls run
// only after the handler that was on the stack when the loop returned has
// returned too.
void Arm(bool soon) {
  if (deferred.armed || deferred.calls.empty()) return;
  std::shared_ptr<MessageQueue> queue = MessageQueue::CurrentIfAny();
  if (!queue) return;
  GSource* source = soon ? g_idle_source_new() : g_timeout_source_new(50);
  g_source_set_callback(source, &RunDeferred, nullptr, nullptr);
  g_source_attach(source, queue->Context());
  g_source_unref(source);
  deferred.armed = true;
}

}  // namespace

NestedLoopScope::NestedLoopScope() { ++deferred.depth; }

NestedLoopScope::~NestedLoopScope() {
  if (--deferred.depth == 0) Arm(true);
}

void RunOutsideNestedLoops(std::function<void()> call) {
  if (!Nested()) {
    call();
    return;
  }
  deferred.calls.push_back(std::move(call));
  Arm(false);
}

int NestedLoopDepth() { return deferred.depth; }

bool InsideNestedLoop() { return Nested(); }

ModalLoop::ModalLoop() : queue_(MessageQueue::ForCurrentThread()) {}

int ModalLoop::Run() {
  NestedLoopScope nested;
  queue_->EnterLoop();
  while (!Ended() && !queue_->QuitRequested()) queue_->Iterate(true);
  const bool quit = !Ended();
  queue_->LeaveLoop();
  return quit ? -1 : result_.load(std::memory_order_relaxed);
}

void ModalLoop::End(int result) {
  result_.store(result, std::memory_order_relaxed);
  ended_.store(true, std::memory_order_release);
  g_main_context_wakeup(queue_->Context());
}

}  // namespace tw
