/*
 * Builds numbered UI-thread calls and runs them. Both factories fill a fresh object made through
 * the private Key and give it the next process-wide sequence number. Invoke then chooses between
 * the target's Call and the callable by kind.
 */
#include "app/core/tasks/CUiThreadCall.h"

#include <atomic>

namespace tw::core {

namespace {
// Starts at 1. fetch_add gives each factory call its own number even when threads build calls at
// once, and channels key calls by that number.
std::atomic<int> nextSequence{1};
}

std::unique_ptr<CUiThreadCall> CUiThreadCall::ForTarget(IUiThreadCallTarget* target, int arg0, std::intptr_t arg1,
                                                        std::intptr_t arg2, std::shared_ptr<void> owner) {
  auto call = std::make_unique<CUiThreadCall>(Key{});
  call->kind_ = TargetCall;
  call->sequence_ = nextSequence.fetch_add(1);
  call->target_ = target;
  call->arg0_ = arg0;
  call->arg1_ = arg1;
  call->arg2_ = arg2;
  call->owner_ = std::move(owner);
  return call;
}

std::unique_ptr<CUiThreadCall> CUiThreadCall::ForCallable(Callable callable, int arg0, std::intptr_t arg1,
                                                          std::intptr_t arg2, std::shared_ptr<void> owner) {
  auto call = std::make_unique<CUiThreadCall>(Key{});
  call->kind_ = CallableCall;
  call->sequence_ = nextSequence.fetch_add(1);
  call->callable_ = std::move(callable);
  call->arg0_ = arg0;
  call->arg1_ = arg1;
  call->arg2_ = arg2;
  call->owner_ = std::move(owner);
  return call;
}

unsigned CUiThreadCall::Invoke() {
  if (kind_ == TargetCall) return target_ ? target_->Call(arg0_, arg1_, arg2_) : 0;
  // The callable gets pointers to the stored arguments, so it can change them in place.
  return callable_ ? callable_(&arg0_, &arg1_, &arg2_) : 0;
}

}  // namespace tw::core
