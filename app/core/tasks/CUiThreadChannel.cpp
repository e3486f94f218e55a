/*
 * Owns the calls in flight for one channel id, in two maps keyed by sequence number under one
 * mutex. Hold files a call as waiting. Take moves it to running once the UI thread matches its
 * address. Complete drops it from whichever map holds it, so the call is destroyed.
 */
#include "app/core/tasks/CUiThreadChannel.h"

namespace tw::core {

CUiThreadCall* CUiThreadChannel::Hold(std::unique_ptr<CUiThreadCall> call) {
  CUiThreadCall* address = call.get();
  std::lock_guard lock(mutex_);
  waiting_[address->Sequence()] = std::move(call);
  return address;
}

CUiThreadCall* CUiThreadChannel::Take(const void* address) {
  std::lock_guard lock(mutex_);
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->second.get() != address) continue;
    CUiThreadCall* call = it->second.get();
    running_[it->first] = std::move(it->second);
    waiting_.erase(it);
    return call;
  }
  return nullptr;
}

bool CUiThreadChannel::Complete(int sequence) {
  std::unique_ptr<CUiThreadCall> waiting;
  std::unique_ptr<CUiThreadCall> running;
  {
    std::lock_guard lock(mutex_);
    // Both maps are checked, so Complete serves a call dropped unrun as well as one that ran.
    if (auto it = waiting_.find(sequence); it != waiting_.end()) {
      waiting = std::move(it->second);
      waiting_.erase(it);
    }
    if (auto it = running_.find(sequence); it != running_.end()) {
      running = std::move(it->second);
      running_.erase(it);
    }
  }
  // Destroyed outside the lock: a call's owner may do anything when it goes.
  return true;
}

bool CUiThreadChannel::IsWaiting(int sequence) {
  std::lock_guard lock(mutex_);
  return waiting_.count(sequence) != 0;
}

}  // namespace tw::core
