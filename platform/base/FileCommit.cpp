/*
 * Routes the system calls of the commit steps through a table that tests can swap. Around that
 * table it reads the umask from /proc, sets a file mode while accepting file systems that cannot
 * store one, and measures free space on the nearest existing folder of a path.
 */
#include "platform/base/FileCommit.h"

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace tw {

namespace {

// The wrapper gives the table a plain function with exactly the declared signature.
int SystemRenameAt2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
  return ::renameat2(fromFd, from, toFd, to, flags);
}
int SystemStatvfs(const char* path, struct statvfs* info) { return ::statvfs(path, info); }

constexpr CommitCalls kSystemCalls{SystemRenameAt2, ::linkat, ::renameat, ::fchmod, SystemStatvfs};

// The pointer is atomic so that a swap is seen whole by readers on other threads.
std::atomic<const CommitCalls*> g_calls{&kSystemCalls};

}  // namespace

const CommitCalls& FileCommitCalls() { return *g_calls.load(); }

std::optional<unsigned> ReadUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    std::istringstream field(line.substr(6));
    unsigned mask = 0;
    // The value is read as octal: "Umask:\t0022" gives 0022.
    if (field >> std::oct >> mask) return mask & 0777;
  }
  return std::nullopt;
}

int SetFileMode(int fd, unsigned mode) {
  if (FileCommitCalls().fchmod(fd, mode) == 0) return 0;
  // The file was made by this process, so a refusal is the file system's:
  // the kernel's FAT says EPERM, FUSE mounts without the call ENOSYS.
  return errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP ? 0 : errno;
}

std::uint64_t AvailableBytes(const std::string& path) {
  if (path.empty() || path[0] != '/') return 0;
  std::string folder = path;
  for (;;) {
    struct statvfs info {};
    if (FileCommitCalls().statvfs(folder.c_str(), &info) == 0) {
      // Zero total blocks means the file system reports no size.
      if (info.f_blocks == 0) return UINT64_MAX;
      const std::uint64_t blocks = info.f_bavail, size = info.f_frsize;
      // The product saturates instead of wrapping around on overflow.
      return size != 0 && blocks > UINT64_MAX / size ? UINT64_MAX : blocks * size;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (folder == "/" || slash == std::string::npos) return 0;
    // For "/a/b/" the walk asks about "/a/b", then "/a", then "/", and gives 0 once "/" fails;
    // erasing at position 1 keeps the root.
    folder.erase(slash == 0 ? 1 : slash);
  }
}

namespace testing {
// A null argument restores the system's calls.
void UseCommitCalls(const CommitCalls* calls) { g_calls = calls ? calls : &kSystemCalls; }
}  // namespace testing

}  // namespace tw
