/*
 * Tells the first instance from later ones by trying a named lock, which stays in the mutex member
 * for as long as the guard keeps it. IsFirstInstance calls TakeRole; for a later instance it can
 * look for the running instance's window by class and title and bring it to the front.
 */
#include "app/core/process/CSingleExe.h"

#include "app/core/files/OsPath.h"
#include "app/core/ui/WindowUtil.h"
#include "platform/system/CNamedLock.h"
#include "platform/system/NamedObjects.h"

namespace tw::core {

CSingleExe::CSingleExe() = default;

CSingleExe::~CSingleExe() { CloseMutex(); }

CSingleExe& CSingleExe::Instance() {
  static CSingleExe guard;
  return guard;
}

CSingleExe::Role CSingleExe::TakeRole() {
  // A lock held from an earlier call is dropped first, so a repeated call competes for the lock
  // afresh.
  Release();
  const auto name = ToOsPath(mutexName);
  if (!name) return Role::NoLock;
  mutex = std::make_unique<tw::CNamedLock>();
  switch (mutex->TryAcquire(*name)) {
    case tw::CNamedLock::Result::Acquired:
      return Role::First;
    case tw::CNamedLock::Result::HeldElsewhere:
      return Role::Later;
    case tw::CNamedLock::Result::Failed:
      break;
  }
  return Role::NoLock;
}

std::wstring CSingleExe::LockFolder() { return FromOsPath(tw::NamedObjectFolder()); }

bool CSingleExe::IsFirstInstance() {
  const Role role = TakeRole();
  // NoLock also counts as not first, but the running window is searched for only when another
  // process holds the lock.
  if (role != Role::Later) return role == Role::First;
  if (activate) {
    // A negative waitMs becomes 0 ms for the window search.
    if (tw::HWND running = FindWindowTimeout(windowClass, windowTitle, waitMs < 0 ? 0u : static_cast<unsigned>(waitMs)))
      ForceForeground(running);
  }
  return false;
}

bool CSingleExe::CloseMutex() {
  mutex.reset();
  return true;
}

bool CSingleExe::Uninit() {
  Release();
  return true;
}

// windowTitle is left as it is.
void CSingleExe::Reset() {
  mutexName.clear();
  windowClass.clear();
  mutex.reset();
  activate = true;
  waitMs = 120000;
}

void CSingleExe::Release() { CloseMutex(); }

void SetSingleExeWindowTitle(const std::wstring& title) { CSingleExe::Instance().windowTitle = title; }

}  // namespace tw::core
