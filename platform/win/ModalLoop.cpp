#include "platform/win/ModalLoop.h"

#include "platform/win/MessageQueue.h"

namespace tw {

ModalLoop::ModalLoop() : queue_(MessageQueue::ForCurrentThread()) {}

int ModalLoop::Run() {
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
