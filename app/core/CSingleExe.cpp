/*
 * Keeps one running instance per named lock: IsFirstInstance takes the lock, and when another
 * instance holds it, calls the shared activator with the window class, title and wait time. A name
 * that cannot be converted, or a lock that fails, gives false without activating.
 */
#include "app/core/CSingleExe.h"

#include <mutex>

#include "app/core/OsPath.h"
#include "platform/system/CNamedLock.h"

namespace {

std::mutex gActivatorLock;
CSingleExe::Activator gActivator;  // guarded by gActivatorLock

}  // namespace

CSingleExe::CSingleExe() = default;

CSingleExe::~CSingleExe() { CloseMutex(); }

CSingleExe& CSingleExe::Instance() {
  static CSingleExe guard;
  return guard;
}

bool CSingleExe::IsFirstInstance() {
  // A lock from an earlier call is dropped first.
  Release();
  const auto name = ToOsPath(mutexName);
  if (!name) return false;
  mutex = std::make_unique<tw::CNamedLock>();
  const auto result = mutex->TryAcquire(*name);
  if (result == tw::CNamedLock::Result::Acquired) return true;
  if (result == tw::CNamedLock::Result::Failed) return false;
  if (activate) {
    Activator activator;
    {
      std::lock_guard lock(gActivatorLock);
      // Copied under the lock and called outside it, so the activator may call SetActivator
      // without deadlock.
      activator = gActivator;
    }
    if (activator) activator(windowClass, windowTitle, waitMs);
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

void CSingleExe::Reset() {
  mutexName.clear();
  windowClass.clear();
  mutex.reset();
  activate = true;
  waitMs = 120000;
}

void CSingleExe::Release() { CloseMutex(); }

void CSingleExe::SetActivator(Activator activator) {
  std::lock_guard lock(gActivatorLock);
  gActivator = std::move(activator);
}

void SetSingleExeWindowTitle(const std::wstring& title) { CSingleExe::Instance().windowTitle = title; }
