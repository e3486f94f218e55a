/*
 * Writes a stage file that is created fresh with an exclusive create. It asks the folder's free
 * room every kStageLook bytes and throws DiskFull once less than kStageReserve is left. Failures
 * of open, write and close map ENOSPC and EDQUOT to DiskFull. The destructor unlinks the file
 * unless Finish closed it without error.
 */
#include "app/archive/StageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/archive/ArchiveDiskSpace.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"

namespace tw::archive {

namespace sz = tw::sevenzip;

StageFile::StageFile(const std::wstring& target, FreeSpace freeSpace)
    : path_(tw::WideToUtf8Lossy(target)),
      folder_(target.substr(0, target.rfind(L'/'))),
      freeSpace_(std::move(freeSpace)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)) {
  if (fd_.Get() < 0) throw sz::ArchiveError(errno == ENOSPC || errno == EDQUOT ? sz::ErrorCode::DiskFull : sz::ErrorCode::CannotCreateItem);
}

StageFile::~StageFile() {
  if (!finished_) {
    fd_.Close();
    unlink(path_.c_str());
  }
}

void StageFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // nextLook_ starts at 0, so the very first write asks for room before any byte lands.
    if (written_ >= nextLook_) {
      if (freeSpace_ && freeSpace_(folder_) < kStageReserve) throw sz::ArchiveError(sz::ErrorCode::DiskFull);
      nextLook_ = written_ + kStageLook;
    }
    // A decoder's large piece is written in steps, each looked at.
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size, nextLook_ - written_));
    const ssize_t n = ::write(fd_.Get(), data, step);
    // An interrupted write is retried with the same step.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing is taken as a full disk.
      const int error = n == 0 ? ENOSPC : errno;
      throw sz::ArchiveError(error == ENOSPC || error == EDQUOT ? sz::ErrorCode::DiskFull : sz::ErrorCode::WriteFailed);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
}

void StageFile::Finish() {
  // Close can report a write error that was deferred; only after it succeeds is the file kept.
  if (!fd_.Close()) throw sz::ArchiveError(errno == ENOSPC || errno == EDQUOT ? sz::ErrorCode::DiskFull : sz::ErrorCode::WriteFailed);
  finished_ = true;
}

}  // namespace tw::archive
