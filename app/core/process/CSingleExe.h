#pragma once
// The single-instance guard: a named per-user lock (tw::CNamedLock) tells
// the first instance from later ones. The first keeps the lock until it
// ends; the kernel drops it when the process dies, however it dies.
#include <memory>
#include <string>

namespace tw {
class CNamedLock;
}

namespace tw::core {

class CSingleExe {
 public:
  CSingleExe();
  CSingleExe(const CSingleExe&) = delete;
  CSingleExe& operator=(const CSingleExe&) = delete;
  virtual ~CSingleExe();

  // The process-wide guard.
  static CSingleExe& Instance();

  enum class Role { First, Later, NoLock };
  // First: this process now holds the lock. Later: another process holds it.
  // NoLock: the lock cannot be taken at all (no usable folder for it).
  Role TakeRole();
  // The folder the lock lives in, or would: what a person is told to check
  // when it cannot be taken. Empty when unknown.
  static std::wstring LockFolder();
  // TakeRole() == First; activates a running instance's window when asked.
  virtual bool IsFirstInstance();
  virtual bool CloseMutex();
  virtual bool Uninit();
  virtual void Reset();
  virtual void Release();

  std::wstring mutexName;
  std::wstring windowClass;
  std::wstring windowTitle;
  std::unique_ptr<tw::CNamedLock> mutex;
  bool activate = true;
  int waitMs = 120000;
};

void SetSingleExeWindowTitle(const std::wstring& title);

}  // namespace tw::core
