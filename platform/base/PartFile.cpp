#include "platform/base/PartFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/base/FileCommit.h"
#include "platform/base/RandomSource.h"

namespace tw {

namespace {

constexpr char kMark[] = ".twpart-";
constexpr std::size_t kMarkSize = sizeof kMark - 1;
constexpr std::size_t kNameMax = 255;

// The whole of a small file: 0, else the errno that refused it.
int ReadSmallFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      error = n == 0 ? 0 : errno;
      break;
    }
  }
  ::close(fd);
  return error;
}

// The same for files whose absence says enough.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  ReadSmallFile(path, text);
  return text;
}

std::uint32_t Digest(const std::string& text) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Process ids whose information a test has made unreadable, with the errno.
std::map<std::string, int>& Refusals() {
  static std::map<std::string, int> refusals;
  return refusals;
}

// What /proc tells of a process: its start time in clock ticks since boot,
// or that it does not exist. Neither when it cannot be read: another user's
// process under hidepid, any other refusal, a form not understood.
struct ProcessStart {
  bool gone = false;
  std::optional<unsigned long long> ticks;
};

ProcessStart StartOf(const std::string& pid) {
  std::string stat;
  const auto refused = Refusals().find(pid);
  const int failed = refused != Refusals().end() ? refused->second : ReadSmallFile("/proc/" + pid + "/stat", stat);
  if (failed != 0) return {failed == ENOENT || failed == ESRCH, std::nullopt};
  // The command name in brackets may hold blanks and brackets itself.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    unsigned long long ticks = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    if (i == 22 && error == std::errc() && end == field.data() + field.size()) return {false, ticks};
  }
  return {};
}

std::string BootDigest() { return Hex8(Digest(ReadSmallFile("/proc/sys/kernel/random/boot_id"))); }

// When this boot began, in seconds since the epoch; 0 when unknown.
long long BootTime() {
  std::istringstream lines(ReadSmallFile("/proc/stat"));
  std::string key;
  long long value = 0;
  while (lines >> key) {
    if (key == "btime" && lines >> value) return value;
    lines.ignore(1 << 16, '\n');
  }
  return 0;
}

// "<pid>-<start ticks>-<boot digest>" of this process, made once.
const std::string& OwnerPiece() {
  static const std::string piece = [] {
    const std::string pid = std::to_string(::getpid());
    return pid + "-" + std::to_string(StartOf("self").ticks.value_or(0)) + "-" + BootDigest();
  }();
  return piece;
}

bool AllDigits(const std::string& text, std::size_t max) {
  if (text.empty() || text.size() > max) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool AllHex(const std::string& text) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

struct Owner {
  std::string pid;
  std::string start;
  std::string boot;
};

std::optional<Owner> ParseOwner(const std::string& name) {
  if (name.size() < 2 || name.front() != '.') return std::nullopt;
  const std::size_t mark = name.rfind(kMark);
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  const std::size_t from = mark + kMarkSize;
  const std::size_t end = name.find('.', from);
  std::istringstream pieces(name.substr(from, end == std::string::npos ? std::string::npos : end - from));
  Owner owner;
  std::string extra;
  if (!std::getline(pieces, owner.pid, '-') || !std::getline(pieces, owner.start, '-') ||
      !std::getline(pieces, owner.boot, '-'))
    return std::nullopt;
  if (!AllDigits(owner.pid, 10) || !AllDigits(owner.start, 20) || !AllHex(owner.boot)) return std::nullopt;
  if (std::getline(pieces, extra, '-') && (!AllHex(extra) || pieces.peek() != EOF)) return std::nullopt;
  return owner;
}

// Longer than this, what follows a name's last dot is more of its title (a
// name such as "v1.2 <many words>"), not an extension a writer picks a
// format by.
constexpr std::size_t kShortExtension = 16;

// The part name with an optional unique piece.
std::string PartName(const std::string& title, const std::string& extension, const std::string& piece) {
  const bool keepExtension = !extension.empty() && extension.size() <= kShortExtension;
  const std::string whole = keepExtension || extension.empty() ? title : title + "." + extension;
  std::string tail = kMark + OwnerPiece();
  if (!piece.empty()) tail += "-" + piece;
  if (keepExtension) tail += "." + extension;
  std::string stem = whole;
  const std::size_t room = kNameMax > tail.size() + 1 ? kNameMax - tail.size() - 1 : 0;
  if (stem.size() > room) {
    // Cut titles keep a digest of the whole one, so two long titles that
    // share their start still get two names.
    const std::string digest = "~" + Hex8(Digest(whole));
    std::size_t keep = room > digest.size() ? room - digest.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    stem = stem.substr(0, keep) + digest;
  }
  return "." + stem + tail;
}

// A part path beside a file's path: its folder and a part name of its file
// name, whose extension is what follows the last dot.
std::string PartPathBeside(const std::string& path, const std::string& piece) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > start;
  const std::string title = path.substr(start, hasExtension ? dot - start : std::string::npos);
  return path.substr(0, start) + PartName(title, hasExtension ? path.substr(dot + 1) : std::string(), piece);
}

// A piece no earlier call of this process gave: one random start, then a
// count, so that a file costs no call for randomness.
std::string NextPiece() {
  static std::atomic<std::uint32_t> next{RandomUInt32()};
  return Hex8(next++);
}

// Removes a name in an open folder, a folder with everything below it; no
// link is followed (unlinkat removes a link itself). One folder of the tree
// is open per level.
bool RemoveAt(int folderFd, const std::string& name) {
  if (::unlinkat(folderFd, name.c_str(), 0) == 0) return true;
  if (errno != EISDIR) return false;
  const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  // Listed whole first: removing while listing may skip entries on some
  // file systems.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string inner = entry->d_name;
    if (inner != "." && inner != "..") names.push_back(inner);
  }
  bool whole = true;
  for (const std::string& inner : names) whole = RemoveAt(fd, inner) && whole;
  ::closedir(dir);
  return whole && ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

std::string PartFileName(const std::string& title, const std::string& extension, bool unique) {
  return PartName(title, extension, unique ? Hex8(RandomUInt32()) : std::string());
}

int CreatePartBeside(int folderFd, const std::string& path, int flags, unsigned mode, std::string& part) {
  int fd = -1;
  // Each call's name is its own; one taken by someone else meanwhile is
  // retried with random pieces, which no one can foresee.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    part = PartPathBeside(path, attempt == 0 ? NextPiece() : Hex8(RandomUInt32()));
    fd = ::openat(folderFd, part.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

bool IsPartFileName(const std::string& name) { return ParseOwner(name).has_value(); }

bool IsAbandonedPartFile(int folderFd, const std::string& name) {
  const std::optional<Owner> owner = ParseOwner(name);
  if (!owner) return false;
  struct stat st{};
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
    return false;
  // Another user's writers may be hidden from this process (hidepid): only
  // this user's parts can be judged.
  if (st.st_uid != ::geteuid()) return false;
  if (owner->boot != BootDigest()) {
    // Another boot of this machine, or another machine writing into a
    // shared folder: only a file last written before this boot is left over.
    const long long boot = BootTime();
    return boot > 0 && st.st_mtime < boot;
  }
  // A process that cannot be read may well be running.
  const ProcessStart start = StartOf(owner->pid);
  return start.gone || (start.ticks && std::to_string(*start.ticks) != owner->start);
}

int RenameNoReplace(int folderFd, const char* from, const char* to) {
  const CommitCalls& calls = FileCommitCalls();
  if (calls.renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL: the file system has no such flag.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (calls.linkat(folderFd, from, folderFd, to, 0) == 0) {
    // Should the part name stay, it is a second name of the whole file,
    // and the sweep takes it when this process has gone.
    ::unlinkat(folderFd, from, 0);
    return 0;
  }
  // EPERM: the file system has no hard links (FUSE without them: ENOSYS).
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  struct stat st{};
  if (::fstatat(folderFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return calls.renameat(folderFd, from, folderFd, to) == 0 ? 0 : errno;
}

int RemoveAbandonedPartFiles(int folderFd) {
  const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return 0;
  }
  // The duplicate shares the caller's read position: start at the top.
  ::rewinddir(dir);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsAbandonedPartFile(fd, name) && RemoveAt(fd, name)) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace testing {
void RefuseProcessReads(const std::string& pid, int error) {
  if (error == 0) {
    Refusals().erase(pid);
  } else {
    Refusals()[pid] = error;
  }
}
}  // namespace testing

}  // namespace tw
