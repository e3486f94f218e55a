#pragma once
// One call handed to the UI thread by CUiThreadDispatcher: either the first
// operation of a target object or a stored callable, with three arguments.
#include <cstdint>
#include <functional>
#include <memory>

namespace tw::core {

// The target of a kind-0 call.
class IUiThreadCallTarget {
 public:
  virtual ~IUiThreadCallTarget() = default;
  virtual unsigned Call(int arg0, std::intptr_t arg1, std::intptr_t arg2) = 0;
};

class CUiThreadCall {
 public:
  enum Kind { TargetCall = 0, CallableCall = 1 };
  // Called with pointers to the three arguments.
  using Callable = std::function<unsigned(int*, std::intptr_t*, std::intptr_t*)>;

  // Each call gets the next sequence number of the process. owner keeps
  // whatever the call needs alive until the call is destroyed.
  static std::unique_ptr<CUiThreadCall> ForTarget(IUiThreadCallTarget* target, int arg0, std::intptr_t arg1,
                                                  std::intptr_t arg2, std::shared_ptr<void> owner = nullptr);
  static std::unique_ptr<CUiThreadCall> ForCallable(Callable callable, int arg0, std::intptr_t arg1,
                                                    std::intptr_t arg2, std::shared_ptr<void> owner = nullptr);

  // Runs the call; 0 when its target or callable is missing.
  unsigned Invoke();

  int Kind() const { return kind_; }
  int Sequence() const { return sequence_; }
  bool Sync() const { return sync_; }
  void SetSync(bool sync) { sync_ = sync; }

 private:
  // Only the factories make calls (they number them).
  struct Key {
    explicit Key() = default;
  };

 public:
  explicit CUiThreadCall(Key) {}

 private:

  int kind_ = TargetCall;
  int sequence_ = 0;
  int arg0_ = 0;
  std::intptr_t arg1_ = 0;
  std::intptr_t arg2_ = 0;
  IUiThreadCallTarget* target_ = nullptr;
  Callable callable_;
  std::shared_ptr<void> owner_;
  bool sync_ = false;
};

}  // namespace tw::core
