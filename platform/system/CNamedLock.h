#pragma once
// A named mutex between processes of one user: an flock on a lock file. The
// kernel drops the lock when its holder dies, so a crashed owner never
// blocks the next start.
#include <string>

namespace tw {

class CNamedLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Failed };

  CNamedLock() = default;
  CNamedLock(const CNamedLock&) = delete;
  CNamedLock& operator=(const CNamedLock&) = delete;
  ~CNamedLock() { Release(); }

  // Takes the lock without waiting. A lock held by another process (or by
  // another CNamedLock of this one) gives HeldElsewhere.
  Result TryAcquire(const std::string& name);
  void Release();
  bool Held() const { return held; }

 private:
  int fd = -1;
  bool held = false;
};

}  // namespace tw
