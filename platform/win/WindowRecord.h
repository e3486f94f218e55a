#pragma once
// What the layer knows of one window. The handle, owner and procedure never
// change; the names and the show state are guarded by the window table's
// mutex.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/Messages.h"

namespace tw {

class MessageQueue;

class WindowRecord {
 public:
  WindowRecord(HWND handle, DWORD threadId, std::weak_ptr<MessageQueue> queue, WindowProc proc)
      : handle_(handle), threadId_(threadId), queue_(std::move(queue)), proc_(std::move(proc)) {}

  HWND Handle() const { return handle_; }
  DWORD ThreadId() const { return threadId_; }
  std::shared_ptr<MessageQueue> Queue() const { return queue_.lock(); }
  bool Alive() const { return alive_.load(std::memory_order_acquire); }
  void MarkDead() { alive_.store(false, std::memory_order_release); }

  // Owner thread only.
  LRESULT Call(UINT msg, WPARAM wParam, LPARAM lParam) const { return proc_ ? proc_(handle_, msg, wParam, lParam) : 0; }

  // Guarded by the window table's mutex:
  std::wstring className;
  std::wstring title;
  bool visible = false;
  bool iconic = false;
  bool topmost = false;
  std::uint64_t zOrder = 0;

 private:
  const HWND handle_;
  const DWORD threadId_;
  const std::weak_ptr<MessageQueue> queue_;
  const WindowProc proc_;
  std::atomic<bool> alive_{true};
};

}  // namespace tw
