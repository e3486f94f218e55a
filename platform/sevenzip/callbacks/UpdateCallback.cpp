/*
 * Feeds the library the items of a new archive from items_, indexed as the library counts them.
 * GetProperty describes each item, GetStream opens its source file, and progress and cancellation
 * pass through proxy_. A source that fails to open sets unreadable_, which Failure reports
 * afterwards. items_ is held by reference, so the vector must outlive the update.
 */
#include "platform/sevenzip/callbacks/UpdateCallback.h"

#include <sys/stat.h>

#include <utility>

#include "platform/sevenzip/library/PropVariant.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/streams/VolumeInStream.h"

namespace tw::sevenzip {

namespace {
// Windows attribute bits; the Unix extension bit marks that the high 16 bits carry the Unix mode.
constexpr std::uint32_t kAttribDirectory = 0x10;
constexpr std::uint32_t kAttribArchive = 0x20;
constexpr std::uint32_t kAttribUnixExtension = 0x8000;

abi::FILETIME UnixTimeToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  // FILETIME counts 100 ns ticks from 1601, and the constant is the 1601-to-1970 offset in those
  // ticks, so the Unix epoch maps to 116444736000000000 and each second adds 10000000.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(seconds * 10000000LL + nanoseconds / 100 + 116444736000000000LL);
  // Split into the low and high 32-bit halves the FILETIME stores.
  return abi::FILETIME{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
}
}  // namespace

UpdateCallback::UpdateCallback(const std::vector<SourceItem>& items, CallbackProxy& proxy, std::wstring password)
    : items_(items), proxy_(proxy), password_(std::move(password)) {}

std::optional<ErrorCode> UpdateCallback::Failure() const {
  // A cancel is reported ahead of an unreadable source when both happened.
  if (proxy_.Aborted()) return ErrorCode::Aborted;
  if (unreadable_) return ErrorCode::CannotReadSource;
  return std::nullopt;
}

abi::HRESULT UpdateCallback::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::IProgress::kIid || iid == abi::IArchiveUpdateCallback::kIid)
    *out = static_cast<abi::IArchiveUpdateCallback*>(this);
  else if (iid == abi::ICryptoGetTextPassword2::kIid)
    *out = static_cast<abi::ICryptoGetTextPassword2*>(this);
  else {
    *out = nullptr;
    return abi::kNoInterface;
  }
  AddRef();
  return abi::kOk;
}

abi::HRESULT UpdateCallback::SetTotal(std::uint64_t total) noexcept {
  try {
    proxy_.Total(total);
    return abi::kOk;
  } catch (...) {
    return abi::kFail;
  }
}

abi::HRESULT UpdateCallback::SetCompleted(const std::uint64_t* completed) noexcept {
  try {
    // A null count is ignored; a false from the proxy or any exception cancels the update.
    if (completed && !proxy_.Progress(*completed)) return abi::kAbort;
    return abi::kOk;
  } catch (...) {
    return abi::kAbort;
  }
}

abi::HRESULT UpdateCallback::GetUpdateItemInfo(std::uint32_t, std::int32_t* newData, std::int32_t* newProps,
                                               std::uint32_t* indexInArchive) noexcept {
  // Every item is new data with new properties; the all-ones index says none is taken from an
  // existing archive.
  if (newData) *newData = 1;
  if (newProps) *newProps = 1;
  if (indexInArchive) *indexInArchive = 0xFFFFFFFFu;
  return abi::kOk;
}

abi::HRESULT UpdateCallback::GetProperty(std::uint32_t index, abi::PROPID propId, abi::PROPVARIANT* value) noexcept {
  try {
    PropVariant result;
    // An index past items_, or a property not listed below, is returned unset rather than as an
    // error.
    if (index < items_.size()) {
      const SourceItem& item = items_[index];
      switch (propId) {
        case abi::kpidPath: result.SetString(item.pathInArchive); break;
        case abi::kpidIsDir: result.SetBool(item.isDir); break;
        case abi::kpidSize: result.SetUInt64(item.size); break;
        case abi::kpidMTime: result.SetFileTime(UnixTimeToFileTime(item.mtimeSeconds, item.mtimeNanoseconds)); break;
        case abi::kpidIsAnti: result.SetBool(false); break;
        case abi::kpidAttrib: {
          const unsigned type = item.isDir ? S_IFDIR : S_IFREG;
          // Example: a file of mode 0644 gives S_IFREG|0644 = 0x81A4, shifted to 0x81A40000 and
          // joined with 0x20 and 0x8000 to make 0x81A48020.
          result.SetUInt32((item.isDir ? kAttribDirectory : kAttribArchive) | kAttribUnixExtension |
                           ((type | (item.mode & 07777)) << 16));
          break;
        }
        case abi::kpidPosixAttrib: result.SetUInt32((item.isDir ? S_IFDIR : S_IFREG) | (item.mode & 07777)); break;
        default: break;
      }
    }
    result.DetachTo(value);
    return abi::kOk;
  } catch (...) {
    return abi::kFail;
  }
}

abi::HRESULT UpdateCallback::GetStream(std::uint32_t index, abi::ISequentialInStream** stream) noexcept {
  *stream = nullptr;
  try {
    if (index >= items_.size()) return abi::kInvalidArg;
    // A directory has no data: success with a null stream.
    if (items_[index].isDir) return abi::kOk;
    // The name reaches the proxy before opening, so progress shows the file even when opening
    // fails.
    proxy_.File(items_[index].pathInArchive);
    ComPtr<VolumeInStream> opened = VolumeInStream::Open({items_[index].sourceUtf8});
    if (!opened) {
      // Atomic because the library may call from its worker threads; Failure later reports this as
      // CannotReadSource.
      unreadable_ = true;
      return abi::kFail;
    }
    *stream = static_cast<abi::IInStream*>(opened.Detach());
    return abi::kOk;
  } catch (...) {
    unreadable_ = true;
    return abi::kFail;
  }
}

abi::HRESULT UpdateCallback::SetOperationResult(std::int32_t) noexcept { return abi::kOk; }

abi::HRESULT UpdateCallback::CryptoGetTextPassword2(std::int32_t* isDefined, abi::BSTR* password) noexcept {
  *password = nullptr;
  *isDefined = password_.empty() ? 0 : 1;
  if (password_.empty()) return abi::kOk;
  try {
    *password = SevenZipLibrary::Instance().AllocString(password_);
    // A null string from the allocator is reported as out of memory.
    return *password ? abi::kOk : abi::kOutOfMemory;
  } catch (...) {
    return abi::kFail;
  }
}

}  // namespace tw::sevenzip
