#pragma once
// Small pieces shared by our streams and callbacks.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

// The new position of a seek from a stream's position and size.
abi::HRESULT SeekPosition(std::uint64_t position, std::uint64_t size, std::int64_t offset, std::uint32_t origin,
                          std::uint64_t& target);

// Answers the library's password request: the known password, else the
// caller's answer (kept for later requests). No password is a refusal, which
// abandons the library's call.
abi::HRESULT SupplyPassword(std::wstring& password, const std::function<std::wstring()>& ask, bool& refused,
                            abi::BSTR* out) noexcept;

// QueryInterface of an object whose only interface is ISequentialOutStream.
template <class Stream>
abi::HRESULT QueryOutStream(Stream* stream, const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::ISequentialOutStream::kIid) {
    *out = static_cast<abi::ISequentialOutStream*>(stream);
    stream->AddRef();
    return abi::kOk;
  }
  *out = nullptr;
  return abi::kNoInterface;
}

// QueryInterface of a callback whose only interface is IArchiveExtractCallback.
template <class Callback>
abi::HRESULT QueryExtractCallback(Callback* callback, const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::IProgress::kIid || iid == abi::IArchiveExtractCallback::kIid) {
    *out = static_cast<abi::IArchiveExtractCallback*>(callback);
    callback->AddRef();
    return abi::kOk;
  }
  *out = nullptr;
  return abi::kNoInterface;
}

}  // namespace tw::sevenzip
