/*
 * Implements the pipe's bounded buffer under one mutex and one condition variable, plus two small
 * COM objects that expose its sides to the library. Every state change notifies all waiters, and
 * each waiter rechecks its own condition, so writer and reader can share the one condition
 * variable. Both COM objects hold the pipe through shared_ptr, so it lives as long as either side
 * does.
 */
#include "platform/sevenzip/streams/StreamPipe.h"

#include <algorithm>
#include <utility>

#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

namespace {

class PipeOutStream final : public abi::ISequentialOutStream, public RefCounted<PipeOutStream> {
 public:
  explicit PipeOutStream(std::shared_ptr<StreamPipe> pipe) : pipe_(std::move(pipe)) {}
  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    return QueryOutStream(this, iid, out);
  }
  abi::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept override {
    // processed is all or nothing: the whole size once the pipe accepts everything, otherwise
    // zero.
    if (processed) *processed = 0;
    try {
      if (!pipe_->Write(static_cast<const char*>(data), size)) return abi::kAbort;
    } catch (...) {
      // Growing the buffer can throw, and the exception must not cross into the library.
      return abi::kOutOfMemory;
    }
    if (processed) *processed = size;
    return abi::kOk;
  }

 private:
  friend class RefCounted<PipeOutStream>;
  // Private, with RefCounted as friend, so only the reference count can destroy the object.
  ~PipeOutStream() = default;
  std::shared_ptr<StreamPipe> pipe_;
};

class PipeInStream final : public abi::ISequentialInStream, public RefCounted<PipeInStream> {
 public:
  explicit PipeInStream(std::shared_ptr<StreamPipe> pipe) : pipe_(std::move(pipe)) {}
  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    if (iid == abi::kIID_IUnknown || iid == abi::ISequentialInStream::kIid) {
      *out = static_cast<abi::ISequentialInStream*>(this);
      AddRef();
      return abi::kOk;
    }
    *out = nullptr;
    return abi::kNoInterface;
  }
  abi::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* processed) noexcept override {
    if (processed) *processed = 0;
    const std::int64_t got = pipe_->Read(static_cast<char*>(data), size);
    // A failed writer shows up as kFail; 0 bytes with kOk is the end of the data.
    if (got < 0) return abi::kFail;
    if (processed) *processed = static_cast<std::uint32_t>(got);
    return abi::kOk;
  }

 private:
  friend class RefCounted<PipeInStream>;
  ~PipeInStream() = default;
  std::shared_ptr<StreamPipe> pipe_;
};

}  // namespace

bool StreamPipe::Write(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  while (size > 0) {
    changed_.wait(lock, [&] { return readingClosed_ || Held() < capacity_; });
    if (readingClosed_) return false;
    // Drops the already-read prefix before appending, so bytes_ never holds more than capacity_
    // bytes.
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
    // Room is capacity minus what is held: a 1 MiB pipe holding 800 KiB takes 224 KiB of a 500 KiB
    // write now and waits to take the rest.
    const std::size_t take = std::min(size, capacity_ - bytes_.size());
    bytes_.insert(bytes_.end(), data, data + take);
    data += take;
    size -= take;
    changed_.notify_all();
  }
  // The reader may have closed after the last chunk went in; that still counts as failure.
  return !readingClosed_;
}

void StreamPipe::CloseWriting(bool failed) {
  {
    std::lock_guard lock(mutex_);
    writingClosed_ = true;
    writerFailed_ = failed;
  }
  // Notified after the lock is released, so woken threads need not wait for it.
  changed_.notify_all();
}

std::int64_t StreamPipe::Read(char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  // A zero-byte read returns at once; with the writer closed and nothing held, take is 0, which
  // marks the end.
  changed_.wait(lock, [&] { return writingClosed_ || Held() > 0 || size == 0; });
  // A failed writer's last bytes are as suspect as the rest: the error comes first.
  if (writerFailed_) return -1;
  const std::size_t take = std::min(size, Held());
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start_), take, data);
  start_ += take;
  changed_.notify_all();
  return static_cast<std::int64_t>(take);
}

void StreamPipe::CloseReading() {
  {
    std::lock_guard lock(mutex_);
    readingClosed_ = true;
  }
  // A writer blocked on a full pipe wakes and returns false.
  changed_.notify_all();
}

ComPtr<abi::ISequentialOutStream> StreamPipe::WritingSide(std::shared_ptr<StreamPipe> pipe) {
  return ComPtr<abi::ISequentialOutStream>(new PipeOutStream(std::move(pipe)));
}

ComPtr<abi::ISequentialInStream> StreamPipe::ReadingSide(std::shared_ptr<StreamPipe> pipe) {
  return ComPtr<abi::ISequentialInStream>(new PipeInStream(std::move(pipe)));
}

}  // namespace tw::sevenzip
