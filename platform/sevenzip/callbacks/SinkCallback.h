#pragma once
// Hands one item's data to the caller piece by piece as the library unpacks
// it, writing nothing anywhere: the start of a large stream (a tar header
// inside a bzip2 stream), or the whole stream for a reader on another thread.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

class SinkCallback final : public abi::IArchiveExtractCallback, public RefCounted<SinkCallback> {
 public:
  // False from the sink stops the library: the caller has what it wants.
  using Sink = std::function<bool(const char* data, std::size_t size)>;
  // keepGoing turning false stops the library too (a cancel).
  SinkCallback(Sink sink, std::function<bool()> keepGoing) : sink_(std::move(sink)), keepGoing_(std::move(keepGoing)) {}

  // The item's operation result, kResultOk until the library gives one.
  std::int32_t Result() const { return result_; }
  bool SinkStopped() const { return sinkStopped_; }
  bool Cancelled() const { return cancelled_; }
  // What the sink or keepGoing threw, if anything; it stopped the library.
  std::exception_ptr Thrown() const { return thrown_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT SetTotal(std::uint64_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetCompleted(const std::uint64_t*) noexcept override;
  abi::HRESULT GetStream(std::uint32_t index, abi::ISequentialOutStream** out, std::int32_t askMode) noexcept override;
  abi::HRESULT PrepareOperation(std::int32_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetOperationResult(std::int32_t result) noexcept override;

  // Called by the item's stream.
  bool Take(const char* data, std::size_t size);

 private:
  friend class RefCounted<SinkCallback>;
  ~SinkCallback() = default;
  bool KeepGoing();

  Sink sink_;
  std::function<bool()> keepGoing_;
  std::int32_t result_ = abi::kResultOk;
  bool sinkStopped_ = false;
  bool cancelled_ = false;
  std::exception_ptr thrown_;
};

}  // namespace tw::sevenzip
