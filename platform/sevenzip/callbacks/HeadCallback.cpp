/*
 * Collects the first bytes of the extracted item into the callback's head_ string. GetStream hands
 * each extracting item a HeadStream bound to that string and to the wanted count. The stream
 * appends until the count is reached, then aborts the library's next write so unpacking ends
 * early.
 */
#include "platform/sevenzip/callbacks/HeadCallback.h"

#include <algorithm>

#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

namespace {

// Keeps up to the wanted bytes, then fails the write: the library stops.
class HeadStream final : public abi::ISequentialOutStream, public RefCounted<HeadStream> {
 public:
  HeadStream(std::string& head, std::size_t wanted) : head_(head), wanted_(wanted) {}
  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    return QueryOutStream(this, iid, out);
  }
  abi::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept override {
    if (processed) *processed = 0;
    // Once the head is full, any further write aborts; with wanted 0 the very first write does.
    if (head_.size() >= wanted_) return abi::kAbort;
    const std::size_t take = std::min<std::size_t>(size, wanted_ - head_.size());
    try {
      head_.append(static_cast<const char*>(data), take);
    } catch (...) {
      return abi::kOutOfMemory;
    }
    // Reports the whole chunk as consumed even when only part was kept, so the library sees no
    // short write: with wanted 512 and 500 held, a 64-byte chunk keeps 12, reports 64, and the
    // next write aborts.
    if (processed) *processed = size;
    return abi::kOk;
  }

 private:
  friend class RefCounted<HeadStream>;
  ~HeadStream() = default;
  std::string& head_;
  std::size_t wanted_;
};

}  // namespace

abi::HRESULT HeadCallback::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::IProgress::kIid || iid == abi::IArchiveExtractCallback::kIid) {
    *out = static_cast<abi::IArchiveExtractCallback*>(this);
    AddRef();
    return abi::kOk;
  }
  *out = nullptr;
  return abi::kNoInterface;
}

abi::HRESULT HeadCallback::GetStream(std::uint32_t, abi::ISequentialOutStream** out, std::int32_t askMode) noexcept {
  *out = nullptr;
  // Test and skip modes get a null stream, so only an extracted item fills the head.
  if (askMode != abi::kAskExtract) return abi::kOk;
  try {
    ComPtr<HeadStream> stream(new HeadStream(head_, wanted_));
    *out = stream.Detach();
    return abi::kOk;
  } catch (...) {
    return abi::kOutOfMemory;
  }
}

}  // namespace tw::sevenzip
