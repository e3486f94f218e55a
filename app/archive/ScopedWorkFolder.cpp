#include "app/archive/ScopedWorkFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"

namespace tw::archive {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = "/.in-use";
constexpr const char* kMarkMade = "/.in-use-made";

// An exclusive lock on the folder's mark, taken before the mark has its name,
// so no sweep ever meets a mark that nobody holds yet. -1 when the file
// system gives no lock: the folder is then unmarked, and no sweep removes it
// after a crash.
int HoldMark(const std::string& folder) {
  const std::string made = folder + kMarkMade;
  const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(made.c_str(), (folder + kMark).c_str()) != 0) {
    ::unlink(made.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes the marked folders whose owner has gone (the kernel dropped its lock).
void RemoveAbandoned(const std::string& temp) {
  std::error_code ec;
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    const std::string folder = it->path().string();
    const int fd = ::open((folder + kMark).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;  // no work folder of this kind
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) core::DeleteFolder(Utf8ToWideLossy(folder));
    ::close(fd);
  }
}

}  // namespace

ScopedWorkFolder::ScopedWorkFolder() {
  const std::wstring temp = core::GetDataDir() + L"temp/";
  RemoveAbandoned(WideToUtf8Lossy(temp));
  path_ = temp + core::RandomAlnumString(16);
  if (!core::CreateFolderPath(path_)) throw sevenzip::ArchiveError(sevenzip::ErrorCode::CannotCreateOutputFolder);
  mark_ = HoldMark(WideToUtf8Lossy(path_));
}

ScopedWorkFolder::~ScopedWorkFolder() {
  // Removed while still marked as held, so no sweep takes it meanwhile.
  core::DeleteFolder(path_);
  if (mark_ >= 0) ::close(mark_);
}

}  // namespace tw::archive
