/*
 * Holds the seek arithmetic and the password answer shared by the streams and callbacks, each
 * reporting its outcome as an HRESULT instead of throwing.
 */
#include "platform/sevenzip/streams/StreamHelpers.h"

#include "platform/sevenzip/library/SevenZipLibrary.h"

namespace tw::sevenzip {

abi::HRESULT SeekPosition(std::uint64_t position, std::uint64_t size, std::int64_t offset, std::uint32_t origin,
                          std::uint64_t& target) {
  std::int64_t base;
  switch (origin) {
    case abi::kSeekSet: base = 0; break;
    case abi::kSeekCur: base = static_cast<std::int64_t>(position); break;
    case abi::kSeekEnd: base = static_cast<std::int64_t>(size); break;
    default: return abi::kInvalidFunction;
  }
  // From position 100, kSeekCur with offset -30 gives 70; from size 500, kSeekEnd with -600 lands
  // before zero and is refused with target unchanged. A position past the end is allowed.
  if (base + offset < 0) return static_cast<abi::HRESULT>(0x80070083u);  // a seek before the start
  target = static_cast<std::uint64_t>(base + offset);
  return abi::kOk;
}

abi::HRESULT SupplyPassword(std::wstring& password, const std::function<std::wstring()>& ask, bool& refused,
                            abi::BSTR* out) noexcept {
  *out = nullptr;
  try {
    // The answer is stored back into password, so a later call with the same string does not ask
    // again.
    if (password.empty() && ask) password = ask();
    if (password.empty()) {
      refused = true;
      return abi::kAbort;
    }
    *out = SevenZipLibrary::Instance().AllocString(password);
    return *out ? abi::kOk : abi::kOutOfMemory;
  } catch (...) {
    refused = true;
    return abi::kAbort;
  }
}

}  // namespace tw::sevenzip
