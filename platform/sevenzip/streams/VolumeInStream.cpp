/*
 * Presents one or more volume files, opened in order, as a single seekable stream whose size is
 * the sum of theirs. Open records each volume's descriptor, start offset and size. Read maps the
 * position to one volume and serves it either straight from pread or from a read-ahead window.
 * Seek only moves the shared position, and GetSize reports the total.
 */
#include "platform/sevenzip/streams/VolumeInStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

ComPtr<VolumeInStream> VolumeInStream::Open(const std::vector<std::string>& pathsUtf8) {
  ComPtr<VolumeInStream> stream(new VolumeInStream());
  for (const std::string& path : pathsUtf8) {
    // Opened without blocking, so a FIFO in the way cannot hold the worker;
    // only a regular file is read, in blocking mode again.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      // A non-regular file, or an fstat failure (which leaves st zeroed), reports EINVAL;
      // otherwise the failing call's errno is kept.
      const int saved = errno && S_ISREG(st.st_mode) ? errno : EINVAL;
      close(fd);
      errno = saved;
      return {};
    }
    if (stream->parts_.empty()) {
      stream->device_ = st.st_dev;
      stream->inode_ = st.st_ino;
    }
    // Each part starts where the previous ones end: sizes 100 and 50 give starts 0 and 100.
    stream->parts_.push_back(Part{fd, stream->size_, static_cast<std::uint64_t>(st.st_size)});
    stream->size_ += static_cast<std::uint64_t>(st.st_size);
  }
  if (stream->parts_.empty()) {
    errno = ENOENT;
    return {};
  }
  return stream;
}

std::vector<std::string> VolumeInStream::VolumeSet(const std::string& pathUtf8) {
  std::vector<std::string> paths{pathUtf8};
  if (pathUtf8.size() < 4 || pathUtf8.compare(pathUtf8.size() - 4, 4, ".001") != 0) return paths;
  // The stem keeps the dot, so "a.7z.001" leads to "a.7z.002", "a.7z.003" and on until one is
  // missing or is not a regular file.
  const std::string stem = pathUtf8.substr(0, pathUtf8.size() - 3);
  for (int n = 2; n < 100000; ++n) {
    char number[16];
    // %03d pads to three digits but grows past them, so 1000 follows 999.
    std::snprintf(number, sizeof number, "%03d", n);
    const std::string next = stem + number;
    struct stat st {};
    if (stat(next.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
    paths.push_back(next);
  }
  return paths;
}

VolumeInStream::~VolumeInStream() {
  for (const Part& part : parts_) close(part.fd);
}

abi::HRESULT VolumeInStream::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  // Casting to IStreamGetSize yields a different base address than casting to IInStream, so each
  // id gets the pointer of its own base.
  if (iid == abi::kIID_IUnknown || iid == abi::ISequentialInStream::kIid || iid == abi::IInStream::kIid)
    *out = static_cast<abi::IInStream*>(this);
  else if (iid == abi::IStreamGetSize::kIid)
    *out = static_cast<abi::IStreamGetSize*>(this);
  else {
    *out = nullptr;
    return abi::kNoInterface;
  }
  AddRef();
  return abi::kOk;
}

abi::HRESULT VolumeInStream::Read(void* data, std::uint32_t size, std::uint32_t* processed) noexcept {
  if (processed) *processed = 0;
  if (size == 0 || position_ >= size_) return abi::kOk;
  // One read never crosses a volume boundary; callers loop for the rest.
  std::size_t i = 0;
  while (i + 1 < parts_.size() && position_ >= parts_[i].start + parts_[i].size) ++i;
  const Part& part = parts_[i];
  const std::uint64_t offset = position_ - part.start;
  const std::uint64_t left = part.size - offset;
  const auto readAt = [&](void* into, std::size_t want) {
    ssize_t got;
    do {
      got = pread(part.fd, into, want, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
  };
  std::size_t got = 0;
  if (size >= kWindow / 2) {
    // Large reads go straight into the caller's buffer, capped at what is left of this volume.
    const ssize_t n = readAt(data, static_cast<std::size_t>(left < size ? left : size));
    if (n < 0) return abi::kFail;
    got = static_cast<std::size_t>(n);
  } else {
    // Small reads (an item's header, a small item) come from a window read
    // ahead within this volume: many small items cost one read, not several
    // each.
    if (position_ < windowStart_ || position_ >= windowStart_ + window_.size()) {
      window_.resize(kWindow);
      const ssize_t n = readAt(window_.data(), static_cast<std::size_t>(left < kWindow ? left : kWindow));
      // A failed read leaves the window empty, so the next small read refills it; a file that has
      // shrunk gives an empty window and a 0-byte read.
      window_.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
      if (n < 0) return abi::kFail;
      windowStart_ = position_;
    }
    // The window never spans volumes, because it is filled from position_ within one part.
    const std::uint64_t there = windowStart_ + window_.size() - position_;
    got = static_cast<std::size_t>(there < size ? there : size);
    std::memcpy(data, window_.data() + (position_ - windowStart_), got);
  }
  position_ += got;
  if (processed) *processed = static_cast<std::uint32_t>(got);
  return abi::kOk;
}

abi::HRESULT VolumeInStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) noexcept {
  // position_ is both the current position and the target; SeekPosition writes it only on success.
  // A position past the end is allowed, and reads from there return 0 bytes.
  const abi::HRESULT hr = SeekPosition(position_, size_, offset, origin, position_);
  if (hr == abi::kOk && newPosition) *newPosition = position_;
  return hr;
}

abi::HRESULT VolumeInStream::GetSize(std::uint64_t* size) noexcept {
  *size = size_;
  return abi::kOk;
}

}  // namespace tw::sevenzip
