#include "platform/sevenzip/SafeWriter.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/base/FileCommit.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"

namespace tw::sevenzip {

namespace {

constexpr unsigned kFolderMode = 0755;

std::atomic<std::int64_t> g_writeBudget{-1};  // bytes any writer may still write; -1: no limit
std::atomic<bool> g_walkOnly{false};          // writers made now resolve piece by piece

unsigned FolderMode(unsigned mode) { return (mode & 0755) | 0700; }

int OpenFolderAt(int parent, const char* name) {
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Opens a relative path below a folder in one call, refusing a link at any
// of its pieces and any way out of the folder: the same checks as a walk
// piece by piece with O_NOFOLLOW, done by the kernel. -1 with errno when
// the path does not open that way (ENOSYS where the kernel lacks the call,
// EAGAIN when a rename elsewhere raced it); the caller then walks.
int OpenBeneath(int folder, const std::string& path, int flags) {
  open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
}

std::string JoinPieces(const std::vector<std::string>& pieces, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += pieces[i];
  }
  return path;
}

// Creates every missing folder of an absolute or relative path. Links among
// these parent folders are the user's own choice of output place and are
// followed; below the output folder nothing is.
bool CreateFolderChain(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    partial = path.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return true;
}

// A link or a file where a folder should be is an attack or a clash; other
// refusals (a name too long or not allowed) are the file system's.
ErrorCode FolderFailure(int error) {
  return error == ELOOP || error == ENOTDIR || error == EEXIST ? ErrorCode::UnsafeItem : ErrorCode::CannotCreateItem;
}

bool IsDriveLetter(const std::wstring& piece) {
  return piece.size() == 2 && piece[1] == L':' &&
         ((piece[0] >= L'A' && piece[0] <= L'Z') || (piece[0] >= L'a' && piece[0] <= L'z'));
}

}  // namespace

SafeWriter::SafeWriter(const std::string& outputFolderUtf8) : beneath_(!g_walkOnly), umask_(ReadUmask()) {
  if (outputFolderUtf8.empty()) throw ArchiveError(ErrorCode::CannotCreateOutputFolder);
  rootFd_ = open(outputFolderUtf8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0 && errno == ENOENT && CreateFolderChain(outputFolderUtf8))
    rootFd_ = open(outputFolderUtf8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd_ < 0) throw ArchiveError(ErrorCode::CannotCreateOutputFolder);
}

SafeWriter::~SafeWriter() {
  if (rootFd_ >= 0) close(rootFd_);
}

std::vector<std::string> SafeWriter::NormalizePath(const std::wstring& itemPath, bool* outside) {
  std::vector<std::string> pieces;
  std::wstring piece;
  bool out = !itemPath.empty() && (itemPath[0] == L'/' || itemPath[0] == L'\\');
  auto flush = [&] {
    const bool drive = pieces.empty() && IsDriveLetter(piece);
    if (drive || piece == L"..") out = true;
    if (!piece.empty() && piece != L"." && piece != L".." && !drive) pieces.push_back(WideToUtf8Lossy(piece));
    piece.clear();
  };
  for (wchar_t c : itemPath) {
    if (c == L'/' || c == L'\\' || c == L'\0')
      flush();
    else
      piece.push_back(c);
  }
  flush();
  if (outside) *outside = out;
  return pieces;
}

void SafeWriter::ProtectFile(dev_t device, ino_t inode) { protected_.emplace_back(device, inode); }

int SafeWriter::Beneath(const std::string& path, int flags) {
  if (!beneath_) {
    errno = ENOSYS;
    return -1;
  }
  const int fd = OpenBeneath(rootFd_, path, flags);
  if (fd < 0 && errno == ENOSYS) beneath_ = false;
  return fd;
}

int SafeWriter::MakeFolderAt(int parent, const std::vector<std::string>& pieces, std::size_t count, bool* made) {
  const std::string& name = pieces[count - 1];
  const bool created = mkdirat(parent, name.c_str(), kFolderMode) == 0;
  if (!created && errno != EEXIST) return -1;
  const int fd = OpenFolderAt(parent, name.c_str());
  struct stat st {};
  if (created && fd >= 0 && fstat(fd, &st) == 0) madeFolders_.emplace_back(st.st_dev, st.st_ino);
  if (created && fd >= 0) madePaths_.insert(JoinPieces(pieces, count));
  if (made) *made = created && fd >= 0;
  return fd;
}

int SafeWriter::OpenFolder(const std::vector<std::string>& pieces, std::size_t count, bool create, bool* made) {
  if (made) *made = false;
  if (count == 0) return dup(rootFd_);
  // Items come folder by folder, so the folder most often exists, or only
  // its last piece is missing: one call each. Anything else is walked.
  int fd = Beneath(JoinPieces(pieces, count), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) return fd;
  if (errno == ENOENT && create) {
    const int parent = count == 1 ? dup(rootFd_) : Beneath(JoinPieces(pieces, count - 1), O_RDONLY | O_DIRECTORY);
    if (parent >= 0) {
      fd = MakeFolderAt(parent, pieces, count, made);
      close(parent);
      if (fd >= 0) return fd;
    }
  }
  int current = dup(rootFd_);
  if (current < 0) return -1;
  for (std::size_t i = 0; i < count; ++i) {
    int next = OpenFolderAt(current, pieces[i].c_str());
    if (next < 0 && errno == ENOENT && create) next = MakeFolderAt(current, pieces, i + 1, i + 1 == count ? made : nullptr);
    const int error = errno;
    close(current);
    errno = error;
    if (next < 0) return -1;  // a link, a file or an unreadable folder in the way
    current = next;
  }
  return current;
}

void SafeWriter::MakeFolder(const std::vector<std::string>& pieces, std::optional<unsigned> mode) {
  bool made = false;
  const int fd = OpenFolder(pieces, pieces.size(), true, &made);
  if (fd < 0) throw ArchiveError(FolderFailure(errno));
  struct stat st {};
  if (mode && (made || (fstat(fd, &st) == 0 && std::find(madeFolders_.begin(), madeFolders_.end(),
                                                          std::make_pair(st.st_dev, st.st_ino)) != madeFolders_.end())))
    fchmod(fd, FolderMode(*mode));  // a mode that cannot be set leaves the folder usable
  close(fd);
}

bool SafeWriter::Exists(const std::vector<std::string>& pieces) {
  if (pieces.empty()) return true;
  const int folder = OpenFolder(pieces, pieces.size() - 1, false);
  if (folder < 0) return errno != ENOENT;
  struct stat st {};
  const bool exists = fstatat(folder, pieces.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  close(folder);
  return exists;
}

int SafeWriter::OpenRegularFile(const std::vector<std::string>& pieces) {
  if (pieces.empty()) return -1;
  const int folder = OpenFolder(pieces, pieces.size() - 1, false);
  if (folder < 0) return -1;
  const int fd = openat(folder, pieces.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(folder);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<SafeFile> SafeWriter::CreateFile(const std::vector<std::string>& pieces,
                                                 std::optional<std::uint64_t> declaredSize, unsigned mode,
                                                 std::optional<std::int64_t> mtimeSeconds,
                                                 long mtimeNanoseconds) {
  if (pieces.empty()) throw ArchiveError(ErrorCode::UnsafeItem);
  std::unique_ptr<SafeFile> file(new SafeFile());
  file->finalName_ = pieces.back();
  file->limit_ = declaredSize;
  file->mode_ = mode & 0775;
  file->mtime_ = mtimeSeconds;
  file->mtimeNanoseconds_ = mtimeNanoseconds;
  file->protected_ = &protected_;
  // Every file is written under a part name beside its final one and
  // renamed into place when complete: whatever ends the process, no file
  // under an item's name is incomplete, and a user's file is only ever
  // replaced whole.
  file->folderFd_ = OpenFolder(pieces, pieces.size() - 1, true);
  if (file->folderFd_ < 0) throw ArchiveError(FolderFailure(errno));
  // A folder this writer made held nothing of anyone's: no part file to
  // remove, and a name there is taken only by whoever made it since (and
  // then not replaced), so neither needs a look.
  const std::string folderPath = JoinPieces(pieces, pieces.size() - 1);
  if (!madePaths_.count(folderPath)) {
    // What a killed run left in a folder goes when the next one writes there.
    if (sweptFolders_.insert(folderPath).second) RemoveAbandonedPartFiles(file->folderFd_);
    struct stat there {};
    file->replace_ = fstatat(file->folderFd_, file->finalName_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  }
  std::string name;
  // Made with its mode, which needs no change unless the umask took some of it.
  file->fd_ = CreatePartBeside(file->folderFd_, file->finalName_, O_WRONLY, file->mode_, name);
  file->modeSet_ = umask_ && (file->mode_ & *umask_) == 0;
  if (file->fd_ >= 0) file->tempName_ = std::move(name);
  if (file->fd_ < 0)
    throw ArchiveError(errno == ENOSPC || errno == EDQUOT ? ErrorCode::DiskFull : ErrorCode::CannotCreateItem);
  return file;
}

SafeFile::~SafeFile() {
  Discard();
  if (folderFd_ >= 0) close(folderFd_);
}

void SafeFile::Discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!tempName_.empty()) {
    unlinkat(folderFd_, tempName_.c_str(), 0);
    tempName_.clear();
  }
}

void SafeFile::CheckRoomFor(std::uint64_t size) {
  if (fd_ < 0) throw ArchiveError(ErrorCode::WriteFailed);
  if (limit_ && (written_ + size < written_ || written_ + size > *limit_)) {
    Discard();
    throw ArchiveError(ErrorCode::ItemLargerThanDeclared);
  }
}

void SafeFile::Hole(std::uint64_t size) {
  CheckRoomFor(size);
  if (size > static_cast<std::uint64_t>(INT64_MAX) - written_ ||
      lseek(fd_, static_cast<off_t>(size), SEEK_CUR) < 0) {
    Discard();
    throw ArchiveError(ErrorCode::WriteFailed);
  }
  written_ += size;
  if (size > 0) endsInHole_ = true;
}

void SafeFile::Write(const void* data, std::size_t size) {
  CheckRoomFor(size);
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    std::int64_t budget = g_writeBudget.load();
    while (budget >= 0 && !g_writeBudget.compare_exchange_weak(
                              budget, budget - std::min<std::int64_t>(budget, static_cast<std::int64_t>(left)))) {
    }
    const std::size_t allowed = budget < 0 ? left : std::min<std::size_t>(left, static_cast<std::size_t>(budget));
    const ssize_t n = allowed == 0 ? (errno = ENOSPC, -1) : write(fd_, p, allowed);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n == 0 ? ENOSPC : errno;
      Discard();
      throw ArchiveError(error == ENOSPC || error == EDQUOT ? ErrorCode::DiskFull : ErrorCode::WriteFailed);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  written_ += size;
  if (size > 0) endsInHole_ = false;
}

void SafeFile::Commit() {
  if (fd_ < 0) throw ArchiveError(ErrorCode::WriteFailed);
  // A target that is the archive being read, or a folder, stays untouched
  // (a name that was free is never replaced).
  struct stat target {};
  if (replace_ && fstatat(folderFd_, finalName_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    for (const auto& [device, inode] : *protected_) {
      if (target.st_dev == device && target.st_ino == inode) {
        Discard();
        throw ArchiveError(ErrorCode::UnsafeItem);
      }
    }
    if (S_ISDIR(target.st_mode)) {
      Discard();
      throw ArchiveError(ErrorCode::UnsafeItem);
    }
  }
  if (endsInHole_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    const int error = errno;
    Discard();
    throw ArchiveError(error == ENOSPC || error == EDQUOT ? ErrorCode::DiskFull : ErrorCode::WriteFailed);
  }
  if (!modeSet_ && SetFileMode(fd_, mode_) != 0) {
    Discard();
    throw ArchiveError(ErrorCode::WriteFailed);
  }
  if (mtime_) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*mtime_), mtimeNanoseconds_}};
    futimens(fd_, times);  // a time that cannot be set leaves the file valid
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int error = errno;
    Discard();
    throw ArchiveError(error == ENOSPC || error == EDQUOT ? ErrorCode::DiskFull : ErrorCode::WriteFailed);
  }
  // A name that was free when the file began is not taken from whoever
  // made it since; a taken one is replaced (rename replaces a link at the
  // target itself, never what it points to).
  const int renamed = replace_ ? (FileCommitCalls().renameat(folderFd_, tempName_.c_str(), folderFd_,
                                                             finalName_.c_str()) == 0
                                      ? 0
                                      : errno)
                               : RenameNoReplace(folderFd_, tempName_.c_str(), finalName_.c_str());
  if (renamed != 0) {
    Discard();
    throw ArchiveError(ErrorCode::CannotCreateItem);
  }
  tempName_.clear();
}

namespace testing {
void FailWritesAfter(std::optional<std::uint64_t> bytes) {
  g_writeBudget = bytes ? static_cast<std::int64_t>(*bytes) : -1;
}
void ResolveByWalk(bool walk) { g_walkOnly = walk; }
}  // namespace testing

}  // namespace tw::sevenzip
