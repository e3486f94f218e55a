#pragma once
// Reads the first bytes of one item into memory and stops the library once
// it has them, so a caller can look at the start of a large stream (a tar
// header inside a bzip2 stream) without unpacking all of it.
#include <cstddef>
#include <string>

#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

class HeadCallback final : public abi::IArchiveExtractCallback, public RefCounted<HeadCallback> {
 public:
  explicit HeadCallback(std::size_t wanted) : wanted_(wanted) {}
  const std::string& Head() const { return head_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT SetTotal(std::uint64_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetCompleted(const std::uint64_t*) noexcept override { return abi::kOk; }
  abi::HRESULT GetStream(std::uint32_t index, abi::ISequentialOutStream** out, std::int32_t askMode) noexcept override;
  abi::HRESULT PrepareOperation(std::int32_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetOperationResult(std::int32_t) noexcept override { return abi::kOk; }

 private:
  friend class RefCounted<HeadCallback>;
  ~HeadCallback() = default;
  std::size_t wanted_;
  std::string head_;
};

}  // namespace tw::sevenzip
