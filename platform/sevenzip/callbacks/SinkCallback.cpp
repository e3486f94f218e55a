/*
 * Streams an extracted item to the caller's sink. GetStream gives an extracting item a SinkStream
 * that forwards each Write to Take, which checks cancellation and then calls the sink. A false
 * result or an exception becomes kAbort, so the library stops, and the flags and stored exception
 * say afterwards why.
 */
#include "platform/sevenzip/callbacks/SinkCallback.h"

#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

namespace {

class SinkStream final : public abi::ISequentialOutStream, public RefCounted<SinkStream> {
 public:
  explicit SinkStream(SinkCallback& run) : run_(run) {}
  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    return QueryOutStream(this, iid, out);
  }
  abi::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept override {
    if (processed) *processed = 0;
    if (!run_.Take(static_cast<const char*>(data), size)) return abi::kAbort;
    if (processed) *processed = size;
    return abi::kOk;
  }

 private:
  friend class RefCounted<SinkStream>;
  ~SinkStream() = default;
  // The callback outlives the stream: it holds the library's whole call.
  SinkCallback& run_;
};

}  // namespace

abi::HRESULT SinkCallback::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  return QueryExtractCallback(this, iid, out);
}

bool SinkCallback::KeepGoing() {
  // Cancellation is sticky: once keepGoing_ returns false, this returns false on every later call.
  if (keepGoing_ && !keepGoing_()) cancelled_ = true;
  return !cancelled_;
}

abi::HRESULT SinkCallback::SetCompleted(const std::uint64_t*) noexcept {
  try {
    return KeepGoing() ? abi::kOk : abi::kAbort;
  } catch (...) {
    thrown_ = std::current_exception();
    return abi::kAbort;
  }
}

bool SinkCallback::Take(const char* data, std::size_t size) {
  try {
    if (!KeepGoing()) return false;
    // A refusal is sticky too: once the sink has returned false, Take keeps returning false even
    // if a later call accepts.
    if (!sink_(data, size)) sinkStopped_ = true;
    return !sinkStopped_;
  } catch (...) {
    // The exception is kept for the caller to rethrow, since it cannot cross the noexcept library
    // calls.
    thrown_ = std::current_exception();
    return false;
  }
}

abi::HRESULT SinkCallback::GetStream(std::uint32_t, abi::ISequentialOutStream** out, std::int32_t askMode) noexcept {
  *out = nullptr;
  // Only extraction gets a stream; in test or skip mode nothing reaches the sink.
  if (askMode != abi::kAskExtract) return abi::kOk;
  try {
    *out = ComPtr<SinkStream>(new SinkStream(*this)).Detach();
    return abi::kOk;
  } catch (...) {
    return abi::kOutOfMemory;
  }
}

abi::HRESULT SinkCallback::SetOperationResult(std::int32_t result) noexcept {
  result_ = result;
  return abi::kOk;
}

}  // namespace tw::sevenzip
