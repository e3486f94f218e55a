/*
 * Keeps the process-wide map from handle to window record behind one mutex. That mutex also guards
 * the input-state fields, and the records' guarded fields that callers reach through Locked. Add
 * hands out ever-growing handles. Remove and RemoveThread mark records dead and clear any input
 * state naming them, then hand the records back.
 */
#include "platform/win/WindowTable.h"

#include <algorithm>

namespace tw {

WindowTable& WindowTable::Instance() {
  // A function-local static, built once on first use even when threads race to call it.
  static WindowTable table;
  return table;
}

std::shared_ptr<WindowRecord> WindowTable::Add(DWORD threadId, std::weak_ptr<MessageQueue> queue,
                                               const std::wstring& className, const std::wstring& title,
                                               WindowProc proc) {
  std::lock_guard lock(mutex_);
  // Steps of 4 keep handles looking like aligned values, and away from the
  // small sentinels of SetWindowPos.
  nextHandle_ += 4;
  HWND handle = reinterpret_cast<HWND>(nextHandle_);
  auto record = std::make_shared<WindowRecord>(handle, threadId, std::move(queue), std::move(proc));
  record->className = className;
  record->title = title;
  windows_.emplace(handle, record);
  return record;
}

std::shared_ptr<WindowRecord> WindowTable::Find(HWND hwnd) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  // The shared pointer keeps the record alive after a concurrent Remove, so a caller may still
  // hold a record that is marked dead.
  return it == windows_.end() ? nullptr : it->second;
}

// Called only with mutex_ held, from Remove and RemoveThread, so the state fields change under the
// same lock as the map.
void WindowTable::ForgetStateOf(HWND hwnd) {
  if (foreground == hwnd) foreground = nullptr;
  if (active == hwnd) active = nullptr;
  if (focus == hwnd) focus = nullptr;
}

std::shared_ptr<WindowRecord> WindowTable::Remove(HWND hwnd) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return nullptr;
  std::shared_ptr<WindowRecord> record = std::move(it->second);
  windows_.erase(it);
  record->MarkDead();
  ForgetStateOf(hwnd);
  return record;
}

std::vector<std::shared_ptr<WindowRecord>> WindowTable::RemoveThread(DWORD threadId) {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<WindowRecord>> removed;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second->ThreadId() == threadId) {
      it->second->MarkDead();
      ForgetStateOf(it->first);
      removed.push_back(std::move(it->second));
      // erase returns the next iterator, which keeps the loop valid while removing.
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

HWND WindowTable::FindByName(const wchar_t* className, const wchar_t* title) {
  std::lock_guard lock(mutex_);
  // The oldest matching window wins, as a lookup by name should not depend
  // on hash order.
  HWND best = nullptr;
  for (const auto& [handle, record] : windows_) {
    if (className && record->className != className) continue;
    if (title && record->title != title) continue;
    // Handles grow from the counter, so the lowest handle value is the earliest added. A null
    // className or title matches any window.
    if (!best || reinterpret_cast<std::uintptr_t>(handle) < reinterpret_cast<std::uintptr_t>(best)) best = handle;
  }
  return best;
}

// f must not call Add, Find, Remove, RemoveThread, FindByName or Locked, because std::mutex is not
// recursive.
void WindowTable::Locked(const std::function<void()>& f) {
  std::lock_guard lock(mutex_);
  f();
}

}  // namespace tw
