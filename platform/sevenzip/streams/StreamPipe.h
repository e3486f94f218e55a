#pragma once
// A bounded pipe in memory between two threads: one handler's unpacked bytes
// go in on one side, and the next handler reads them as a one-way stream on
// the other. Either side closing wakes the other, so neither is left blocked
// when its peer stops, fails or is cancelled.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

class StreamPipe {
 public:
  explicit StreamPipe(std::size_t capacity = std::size_t{1} << 20) : capacity_(capacity) {}

  // Blocks while the pipe is full; false once the reading side has closed.
  bool Write(const char* data, std::size_t size);
  // The writer is done; failed: the reader meets an error, not the end.
  void CloseWriting(bool failed);

  // Blocks while the pipe is empty. The bytes read, 0 at the end; -1 when
  // the writer failed.
  std::int64_t Read(char* data, std::size_t size);
  // The reader wants no more: a blocked or later Write gives false.
  void CloseReading();

  // The library's faces of the two sides.
  static ComPtr<abi::ISequentialOutStream> WritingSide(std::shared_ptr<StreamPipe> pipe);
  static ComPtr<abi::ISequentialInStream> ReadingSide(std::shared_ptr<StreamPipe> pipe);

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t Held() const { return bytes_.size() - start_; }

  // Unread bytes are bytes_[start_..]; the read part is dropped on the next write.
  std::vector<char> bytes_;
  std::size_t start_ = 0;
  bool writingClosed_ = false;
  bool writerFailed_ = false;
  bool readingClosed_ = false;
};

}  // namespace tw::sevenzip
