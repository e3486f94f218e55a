#pragma once
// The process's table of live windows and its window-wide state (foreground,
// active and focus windows). Handles come from a 64-bit counter and are never
// handed out twice.
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/WindowRecord.h"

namespace tw {

class WindowTable {
 public:
  static WindowTable& Instance();

  std::shared_ptr<WindowRecord> Add(DWORD threadId, std::weak_ptr<MessageQueue> queue, const std::wstring& className,
                                    const std::wstring& title, WindowProc proc);
  std::shared_ptr<WindowRecord> Find(HWND hwnd);
  // Marks the window dead and forgets it; null when it was not listed.
  std::shared_ptr<WindowRecord> Remove(HWND hwnd);
  // Every window of one thread, forgotten and marked dead.
  std::vector<std::shared_ptr<WindowRecord>> RemoveThread(DWORD threadId);
  HWND FindByName(const wchar_t* className, const wchar_t* title);

  // Runs f under the table's mutex (for the guarded fields of the records
  // and the state below).
  void Locked(const std::function<void()>& f);

  // Guarded by the table's mutex (use Locked):
  HWND foreground = nullptr;
  HWND active = nullptr;
  HWND focus = nullptr;
  std::uint64_t topZOrder = 0;

 private:
  void ForgetStateOf(HWND hwnd);

  std::mutex mutex_;
  std::uintptr_t nextHandle_ = 0x10000;  // guarded by mutex_
  std::unordered_map<HWND, std::shared_ptr<WindowRecord>> windows_;  // guarded by mutex_
};

}  // namespace tw
