#pragma once
// Reference holding for the library's COM-like objects and for our own
// objects handed to it. The library frees nothing of ours directly: it calls
// Release(), and the last Release() deletes the object (the ownership
// protocol of the ABI, so the one place where we delete by hand).
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters that hand over a reference already taken.
  T** Receive() {
    Reset();
    return &p_;
  }
  // Hands our reference to an out-parameter of the library.
  T* Detach() { return std::exchange(p_, nullptr); }

  template <class U>
  ComPtr<U> Query() const {
    ComPtr<U> out;
    if (p_ && p_->QueryInterface(U::kIid, reinterpret_cast<void**>(out.Receive())) != abi::kOk) out.Reset();
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Reference count of one of our objects; the object type is final, so the
// delete needs no virtual destructor in the library's interfaces.
template <class Derived>
class RefCounted {
 protected:
  std::uint32_t AddRefImpl() noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t ReleaseImpl() noexcept {
    const std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<std::uint32_t> refs_{0};
};

// Makes one of our objects and holds the first reference.
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace tw::sevenzip

// AddRef/Release of a class deriving from RefCounted<Class>.
#define TW_SEVENZIP_REFCOUNT                                                   \
  std::uint32_t AddRef() noexcept override { return AddRefImpl(); }            \
  std::uint32_t Release() noexcept override { return ReleaseImpl(); }
