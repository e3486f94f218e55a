#pragma once
// The receiver of one id of CUiThreadDispatcher: it owns the calls handed to
// the UI thread under that id until they have run.
#include <map>
#include <memory>
#include <mutex>

#include "app/core/tasks/CUiThreadCall.h"

namespace tw::core {

class CUiThreadChannel {
 public:
  // Keeps the call as waiting; returns its address, which travels with the
  // message.
  CUiThreadCall* Hold(std::unique_ptr<CUiThreadCall> call);
  // Moves the waiting call at that address to the calls under way; null when
  // the channel does not hold it (it is never dereferenced before the match).
  CUiThreadCall* Take(const void* address);
  // Forgets and destroys the call of that sequence number; true.
  bool Complete(int sequence);
  bool IsWaiting(int sequence);

 private:
  std::mutex mutex_;
  std::map<int, std::unique_ptr<CUiThreadCall>> waiting_;  // guarded by mutex_
  std::map<int, std::unique_ptr<CUiThreadCall>> running_;  // guarded by mutex_
};

}  // namespace tw::core
