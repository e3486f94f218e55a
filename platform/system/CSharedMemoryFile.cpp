/*
 * Shares a fixed-size file between processes. The creator's exclusive flock marks the file as
 * live, and a reader confirms that by failing to take a shared lock. OpenFile opens and checks the
 * file and records its length, which bounds every Read and Write. Close unlinks the file only when
 * this object owns it.
 */
#include "platform/system/CSharedMemoryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/NamedObjects.h"

namespace tw {
namespace {

int FlockNoWait(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  // Returns 0 on success, else the errno of the failed flock.
  return rc == 0 ? 0 : errno;
}

}  // namespace

bool CSharedMemoryFile::OpenFile(const std::string& name, bool create) {
  Close();
  path = NamedObjectPath(name, ".shm");
  if (path.empty()) return false;
  // Open passes create=false, so it never makes a file that no owner exists for.
  fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  length = static_cast<std::size_t>(st.st_size);
  return true;
}

bool CSharedMemoryFile::Create(const std::string& name, std::size_t size) {
  if (size == 0 || !OpenFile(name, true)) return false;
  const int err = FlockNoWait(fd, LOCK_EX);
  if (err == 0) {
    owner = true;
    // Truncating to 0 first drops old content, and the second call extends the file with zeros to
    // the new size.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      Close();
      return false;
    }
    length = size;
    return true;
  }
  // A busy lock means a live owner. The file is joined as a user when it is large enough; owner
  // stays false, so Close will not unlink it.
  if (err == EWOULDBLOCK && length >= size) return true;
  Close();
  return false;
}

bool CSharedMemoryFile::Open(const std::string& name) {
  if (!OpenFile(name, false)) return false;
  // Getting a shared lock means nobody owns the memory: its content is stale.
  if (FlockNoWait(fd, LOCK_SH) != EWOULDBLOCK) {
    Close();
    return false;
  }
  return true;
}

bool CSharedMemoryFile::Read(std::size_t offset, void* data, std::size_t size) const {
  // Written as size > length - offset so that offset + size cannot wrap around.
  if (fd < 0 || offset > length || size > length - offset) return false;
  ssize_t n;
  do {
    n = ::pread(fd, data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

bool CSharedMemoryFile::Write(std::size_t offset, const void* data, std::size_t size) {
  if (fd < 0 || offset > length || size > length - offset) return false;
  ssize_t n;
  do {
    n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

void CSharedMemoryFile::Close() {
  if (fd >= 0) {
    if (owner) ::unlink(path.c_str());
    ::close(fd);
  }
  fd = -1;
  owner = false;
  length = 0;
}

}  // namespace tw
