/*
 * Writes a new archive through a seekable output, either as one part file that is renamed over the
 * archive path or as fixed-size numbered volumes that are opened lazily as writes reach them.
 * Write maps the logical position to a volume index and an offset in it. Seek and SetSize keep
 * position_ and size_ in step. Commit closes every descriptor and then gives the files their
 * names. Discard, which the destructor also runs, closes descriptors and unlinks the part files
 * unless Commit finished.
 */
#include "platform/sevenzip/streams/VolumeOutStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/PartFile.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

ComPtr<VolumeOutStream> VolumeOutStream::Create(const std::string& archivePathUtf8, std::uint64_t volumeSize) {
  ComPtr<VolumeOutStream> stream(new VolumeOutStream());
  stream->archivePath_ = archivePathUtf8;
  stream->volumeSize_ = volumeSize;
  // Single-file mode creates its part file here. Volume mode opens name.001 at once, so an
  // existing first volume is reported before any data is written.
  if (volumeSize == 0) {
    std::string temp;
    const int fd = CreatePartBeside(AT_FDCWD, archivePathUtf8, O_RDWR, 0644, temp);
    if (fd >= 0) {
      stream->fds_.push_back(fd);
      stream->created_.push_back(temp);
      stream->tempPath_ = temp;
    }
  } else if (stream->VolumeFd(0) < 0) {
    // errno comes from VolumeFd: it is EEXIST when lstat found the volume name already taken.
    const bool exists = errno == EEXIST;
    throw ArchiveError(exists ? ErrorCode::VolumeExists : ErrorCode::CannotCreateArchive);
  }
  // Reached in single-file mode when CreatePartBeside failed and nothing was opened.
  if (stream->fds_.empty()) throw ArchiveError(ErrorCode::CannotCreateArchive);
  return stream;
}

VolumeOutStream::~VolumeOutStream() { Discard(); }

void VolumeOutStream::Discard() {
  for (int fd : fds_) close(fd);
  fds_.clear();
  // After a successful Commit the part names have already been renamed, so nothing is unlinked.
  if (!committed_)
    for (const std::string& path : created_) unlink(path.c_str());
  created_.clear();
}

std::string VolumeOutStream::VolumeName(std::size_t index) const {
  char number[24];
  // index is zero-based and names are one-based, with at least three digits: index 0 gives ".001"
  // and index 999 gives ".1000".
  std::snprintf(number, sizeof number, ".%03zu", index + 1);
  return archivePath_ + number;
}

int VolumeOutStream::VolumeFd(std::size_t index) {
  // Opens every missing volume up to index in order, so fds_ and created_ stay aligned with volume
  // numbers.
  while (fds_.size() <= index) {
    // Each volume is written under a part name and gets its own when the
    // archive is complete; an existing volume is never overwritten.
    const std::string name = VolumeName(fds_.size());
    struct stat st {};
    // lstat is used so that a link at the name also counts as an existing volume.
    if (lstat(name.c_str(), &st) == 0) {
      errno = EEXIST;
      return -1;
    }
    std::string temp;
    const int fd = CreatePartBeside(AT_FDCWD, name, O_RDWR, 0644, temp);
    if (fd < 0) return -1;
    fds_.push_back(fd);
    created_.push_back(temp);
  }
  return fds_[index];
}

abi::HRESULT VolumeOutStream::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::ISequentialOutStream::kIid || iid == abi::IOutStream::kIid) {
    *out = static_cast<abi::IOutStream*>(this);
    AddRef();
    return abi::kOk;
  }
  *out = nullptr;
  return abi::kNoInterface;
}

abi::HRESULT VolumeOutStream::Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept {
  if (processed) *processed = 0;
  const char* p = static_cast<const char*>(data);
  std::uint32_t done = 0;
  while (done < size) {
    std::size_t index = 0;
    std::uint64_t offset = position_;
    // room starts as the rest of the request and, in volume mode, is cut to what is left of the
    // current volume. Example: volumeSize 100, position 250, 80 bytes left: index 2, offset 50,
    // room 50; the next pass writes 30 bytes to index 3 at offset 0.
    std::uint64_t room = size - done;
    if (volumeSize_ > 0) {
      index = static_cast<std::size_t>(position_ / volumeSize_);
      offset = position_ % volumeSize_;
      if (volumeSize_ - offset < room) room = volumeSize_ - offset;
    }
    const int fd = VolumeFd(index);
    if (fd < 0) return abi::kFail;
    const ssize_t n = pwrite(fd, p + done, static_cast<std::size_t>(room), static_cast<off_t>(offset));
    // A write interrupted by a signal is retried unchanged.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing is also taken as a full disk.
      if (n == 0 || errno == ENOSPC || errno == EDQUOT) diskFull_ = true;
      return abi::kFail;
    }
    done += static_cast<std::uint32_t>(n);
    position_ += static_cast<std::uint64_t>(n);
    // Updated after every chunk, so a failure still reports how much was stored.
    if (processed) *processed = done;
  }
  // size_ only grows here; overwriting after a seek back never shrinks it.
  if (position_ > size_) size_ = position_;
  return abi::kOk;
}

abi::HRESULT VolumeOutStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) noexcept {
  // newPosition is filled only when SeekPosition reports success.
  const abi::HRESULT hr = SeekPosition(position_, size_, offset, origin, position_);
  if (hr == abi::kOk && newPosition) *newPosition = position_;
  return hr;
}

abi::HRESULT VolumeOutStream::SetSize(std::uint64_t size) noexcept {
  if (volumeSize_ == 0) {
    // fds_[0] exists because Create throws when no file was opened.
    if (ftruncate(fds_[0], static_cast<off_t>(size)) != 0) return abi::kFail;
  } else {
    // Only volumes already opened are truncated. Volume i covers bytes i*volumeSize to
    // (i+1)*volumeSize. Example: volumeSize 100, size 250: volumes 0 and 1 keep 100 bytes, volume
    // 2 keeps 50, and any later one keeps 0.
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      const std::uint64_t start = i * volumeSize_;
      const std::uint64_t part = size <= start ? 0 : (size - start < volumeSize_ ? size - start : volumeSize_);
      if (ftruncate(fds_[i], static_cast<off_t>(part)) != 0) return abi::kFail;
    }
  }
  size_ = size;
  return abi::kOk;
}

void VolumeOutStream::Commit() {
  bool failed = false, full = false;
  // Write errors that were put off can surface at close; ENOSPC and EDQUOT are reported as a full
  // disk.
  for (int fd : fds_) {
    if (close(fd) != 0) {
      failed = true;
      full = full || errno == ENOSPC || errno == EDQUOT;
    }
  }
  // Cleared before Discard so that Discard does not close these descriptors a second time.
  fds_.clear();
  if (failed) {
    Discard();
    throw ArchiveError(full ? ErrorCode::CompressDiskFull : ErrorCode::CannotCreateArchive);
  }
  // Single-file mode renames the part file over the archive path, replacing whatever is there.
  if (!tempPath_.empty()) {
    if (rename(tempPath_.c_str(), archivePath_.c_str()) != 0) {
      Discard();
      throw ArchiveError(ErrorCode::CannotCreateArchive);
    }
    committed_ = true;
    return;
  }
  // The first volume last: whoever finds it finds every other one whole.
  for (std::size_t i = created_.size(); i-- > 0;) {
    // RenameNoReplace gives EEXIST when a file took the volume name after the lstat check in
    // VolumeFd.
    const int error = RenameNoReplace(AT_FDCWD, created_[i].c_str(), VolumeName(i).c_str());
    if (error == 0) continue;
    // Volumes after i already carry their final names, which Discard's unlinking of part names
    // would not reach, so they are removed by name here.
    for (std::size_t done = i + 1; done < created_.size(); ++done) unlink(VolumeName(done).c_str());
    Discard();
    throw ArchiveError(error == EEXIST ? ErrorCode::VolumeExists : ErrorCode::CannotCreateArchive);
  }
  committed_ = true;
}

}  // namespace tw::sevenzip
