/*
 * Answers the library's questions while it opens an archive: the first volume's name through
 * GetProperty, the password through CryptoGetTextPassword, further volumes through GetStream
 * resolved inside folder_, and cancellation through SetCompleted polling keepGoing_. The header's
 * accessors report afterwards whether a password was asked for and whether it was refused.
 */
#include "platform/sevenzip/callbacks/OpenCallback.h"

#include <utility>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/library/LibraryText.h"
#include "platform/sevenzip/library/PropVariant.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/streams/VolumeInStream.h"
#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

OpenCallback::OpenCallback(std::string folderUtf8, std::wstring fileName, std::wstring password,
                           std::function<std::wstring()> askPassword, const std::atomic<bool>* keepGoing)
    : folder_(std::move(folderUtf8)),
      fileName_(std::move(fileName)),
      password_(std::move(password)),
      askPassword_(std::move(askPassword)),
      keepGoing_(keepGoing) {}

abi::HRESULT OpenCallback::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  // IUnknown resolves to the IArchiveOpenCallback base; each matched interface takes one reference
  // for the caller.
  if (iid == abi::kIID_IUnknown || iid == abi::IArchiveOpenCallback::kIid)
    *out = static_cast<abi::IArchiveOpenCallback*>(this);
  else if (iid == abi::ICryptoGetTextPassword::kIid)
    *out = static_cast<abi::ICryptoGetTextPassword*>(this);
  else if (iid == abi::IArchiveOpenVolumeCallback::kIid)
    *out = static_cast<abi::IArchiveOpenVolumeCallback*>(this);
  else {
    *out = nullptr;
    return abi::kNoInterface;
  }
  AddRef();
  return abi::kOk;
}

abi::HRESULT OpenCallback::SetTotal(const std::uint64_t*, const std::uint64_t*) noexcept { return abi::kOk; }

abi::HRESULT OpenCallback::SetCompleted(const std::uint64_t*, const std::uint64_t*) noexcept {
  // With no flag given the open is never cancelled; otherwise the flag is read afresh on each
  // progress call.
  return (keepGoing_ && !*keepGoing_) ? abi::kAbort : abi::kOk;
}

abi::HRESULT OpenCallback::CryptoGetTextPassword(abi::BSTR* password) noexcept {
  // Marked before supplying, so PasswordAsked holds even when the password is then refused.
  passwordAsked_ = true;
  return SupplyPassword(password_, askPassword_, passwordRefused_, password);
}

abi::HRESULT OpenCallback::GetProperty(abi::PROPID propId, abi::PROPVARIANT* value) noexcept {
  try {
    PropVariant result;
    // Only the name is answered; every other property is returned unset.
    if (propId == abi::kpidName) result.SetString(fileName_);
    result.DetachTo(value);
    return abi::kOk;
  } catch (...) {
    return abi::kFail;
  }
}

abi::HRESULT OpenCallback::GetStream(const wchar_t* name, abi::IInStream** stream) noexcept {
  *stream = nullptr;
  try {
    // Only a sibling of the first volume, never a path elsewhere.
    const std::wstring volume = FromLibraryText(name ? name : L"");
    // An empty name, one with a slash, or a dot entry is answered kFalse, the same as a volume
    // that fails to open, so the library treats it as not found and nothing outside folder_ is
    // reached by path.
    if (volume.empty() || volume.find(L'/') != std::wstring::npos || volume == L"." || volume == L"..")
      return abi::kFalse;
    ComPtr<VolumeInStream> opened = VolumeInStream::Open({folder_ + "/" + WideToUtf8Lossy(volume)});
    if (!opened) return abi::kFalse;
    *stream = static_cast<abi::IInStream*>(opened.Detach());
    return abi::kOk;
  } catch (...) {
    return abi::kFail;
  }
}

}  // namespace tw::sevenzip
