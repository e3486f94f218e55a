/*
 * Each method takes the one mutex before it touches the caller's callbacks or the abort flag, so
 * calls from several library threads reach the callbacks one at a time.
 */
#include "platform/sevenzip/callbacks/CallbackProxy.h"

namespace tw::sevenzip {

void CallbackProxy::Total(std::uint64_t total) {
  std::lock_guard guard(lock_);
  if (callbacks_.total) callbacks_.total(total);
}

bool CallbackProxy::Progress(std::uint64_t done) {
  std::lock_guard guard(lock_);
  // Once aborted, progress is no longer forwarded to the caller.
  if (aborted_) return false;
  if (callbacks_.progress && !callbacks_.progress(done)) aborted_ = true;
  return !aborted_;
}

void CallbackProxy::File(const std::wstring& name) {
  std::lock_guard guard(lock_);
  if (callbacks_.file) callbacks_.file(name);
}

std::wstring CallbackProxy::AskPassword() {
  std::lock_guard guard(lock_);
  return callbacks_.password ? callbacks_.password() : std::wstring();
}

bool CallbackProxy::Aborted() const {
  std::lock_guard guard(lock_);
  return aborted_;
}

}  // namespace tw::sevenzip
