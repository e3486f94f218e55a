/*
 * Takes a per-user lock by flocking a file in the named-object folder. fd tracks the open file and
 * held whether the lock is ours; Release clears both.
 */
#include "platform/system/CNamedLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/NamedObjects.h"

namespace tw {

CNamedLock::Result CNamedLock::TryAcquire(const std::string& name) {
  Release();
  const std::string path = NamedObjectPath(name, ".lock");
  if (path.empty()) return Result::Failed;
  // O_NOFOLLOW refuses a link at the path. The lock file is never removed, only closed.
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Failed;
  struct stat st{};
  // A lock file owned by another user is refused rather than used.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    Release();
    return Result::Failed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    held = true;
    return Result::Acquired;
  }
  // Saved first, because Release's close may change errno.
  const int err = errno;
  // Like a second handle on an existing mutex, the file stays open.
  return err == EWOULDBLOCK ? Result::HeldElsewhere : (Release(), Result::Failed);
}

void CNamedLock::Release() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  held = false;
}

}  // namespace tw
