/*
 * Reads and writes whole files for the picture code, and tells whether two paths name one file.
 * ReadWholeFile opens the file without blocking and checks, through the open descriptor, that it
 * is a non-empty regular file within maxBytes. It then reads until the size fstat gave is filled
 * or the file ends early. WriteWholeFile creates or truncates the target, loops over partial
 * writes and checks close, and removes the target after a failed write or close. Both map errno to
 * a PictureFailure with a readable reason, while a FileDescriptor guard closes the descriptor on
 * each early return.
 */
#include "platform/image/BlobFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::image {
namespace {

// Owns one descriptor and closes it when destroyed, unless Close already ran; copying is deleted
// so that no two owners close the same descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now so that a failing close can be reported.
  bool Close() {
    const int fd = fd_;
    // Cleared before close, so the destructor skips it whatever close returns.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// A full disk or a quota is no room, as the same shortage is on every page.
PictureFailure WriteFailure(int err) {
  // EFBIG counts as no room as well; any other errno is a file failure.
  return err == ENOSPC || err == EDQUOT || err == EFBIG ? PictureFailure::kNoRoom : PictureFailure::kFile;
}

}  // namespace

PictureFailure ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, std::size_t maxBytes) {
  bytes.clear();
  // Non-blocking, so that a FIFO put in a picture's place cannot hang us
  // before the regular-file check; plain files read the same either way.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) {
    error = ErrnoText("cannot open the source file", errno);
    return PictureFailure::kFile;
  }
  // fstat on the open descriptor rather than stat on the path, so the checks describe the very
  // file that will be read.
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    error = ErrnoText("cannot inspect the source file", errno);
    return PictureFailure::kFile;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "the source is not a regular file";
    return PictureFailure::kFile;
  }
  // An empty source is a damaged picture, not a file error.
  if (st.st_size == 0) {
    error = "the source file is empty";
    return PictureFailure::kDamaged;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    error = "the source file is too large";
    return PictureFailure::kTooLarge;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // EINTR retries at the same offset. Any other read error empties bytes, so the caller never gets
  // part of a picture.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("cannot read the source file", errno);
      bytes.clear();
      return PictureFailure::kFile;
    }
    if (n == 0) break;  // shrank while we read: take what is there
    got += static_cast<std::size_t>(n);
  }
  // Trims to what was read. A file cut to zero after fstat ends empty and is reported as damaged,
  // like one that was empty from the start.
  bytes.resize(got);
  if (bytes.empty()) {
    error = "the source file is empty";
    return PictureFailure::kDamaged;
  }
  return PictureFailure::kNone;
}

PictureFailure WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
  // O_TRUNC drops the old content, O_NOFOLLOW makes open fail on a symbolic link at path, and the
  // 0666 mode is reduced by the process umask.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666));
  if (fd.Get() < 0) {
    const int err = errno;
    error = ErrnoText("cannot open the target file", err);
    return WriteFailure(err);
  }
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done. With size 0 the loop is
  // skipped and an empty target remains.
  while (done < size) {
    const ssize_t n = ::write(fd.Get(), p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved first because ErrnoText and unlink may change it, and the saved value
      // decides the failure kind.
      const int err = errno;
      error = ErrnoText("cannot write the target file", err);
      ::unlink(path.c_str());
      return WriteFailure(err);
    }
    done += static_cast<std::size_t>(n);
  }
  // Close is checked as well, since a failed write can surface only when the file is closed; on
  // failure the target is removed like after a failed write.
  if (!fd.Close()) {
    const int err = errno;
    error = ErrnoText("cannot write the target file", err);
    ::unlink(path.c_str());
    return WriteFailure(err);
  }
  return PictureFailure::kNone;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // stat follows symbolic links, so a link and its target count as one file; a missing path on
  // either side gives false.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tw::image
