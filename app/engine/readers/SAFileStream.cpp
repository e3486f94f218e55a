/*
 * Wraps a POSIX file descriptor for reading and writing whole buffers of regular files. Open picks
 * its flags from kWrite and kUpdate, refuses anything that is not a regular file, and records the
 * size, path and mode. Read and Write loop until every byte has moved.
 */
#include "app/engine/readers/SAFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tw::engine {

bool SAFileStream::Open(const std::string& path, int flags) {
  Close();
  int open_flags = O_CLOEXEC | O_NOCTTY;
  if (flags & kWrite) {
    // Writing creates or truncates the file with mode 0644 and does not follow a symbolic link in
    // the last path component.
    open_flags |= (flags & kUpdate ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW;
  } else {
    // Non-blocking, so that opening a pipe returns at once; refused below.
    open_flags |= (flags & kUpdate ? O_RDWR : O_RDONLY) | O_NONBLOCK;
  }
  const int fd = ::open(path.c_str(), open_flags, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // Blocking mode is restored for reads once the file is known to be regular.
  if (!(flags & kWrite)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_ = st.st_size;
  path_ = path;
  mode_ = flags;
  return true;
}

void SAFileStream::Close() {
  mode_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SAFileStream::Read(void* data, size_t n) {
  auto* at = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t got = ::read(fd_, at, n);
    if (got < 0 && errno == EINTR) continue;
    // End of file before n bytes counts as a failure, so Read either fills all n bytes or returns
    // false.
    if (got <= 0) return false;
    at += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool SAFileStream::Write(const void* data, size_t n) {
  const auto* at = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd_, at, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// True only when the new position equals offset.
bool SAFileStream::Seek(int64_t offset) { return lseek(fd_, offset, SEEK_SET) == offset; }

}  // namespace tw::engine
