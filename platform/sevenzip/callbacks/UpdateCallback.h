#pragma once
// The library's callback while it writes a new archive: describes each item
// to add, opens its source file, supplies the password and forwards
// progress through the locked proxy (the library calls it from its worker
// threads too).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/callbacks/CallbackProxy.h"
#include "platform/sevenzip/library/ComPtr.h"

namespace tw::sevenzip {

struct SourceItem {
  std::string sourceUtf8;   // file on disk
  std::wstring pathInArchive;
  bool isDir = false;
  std::uint64_t size = 0;
  std::int64_t mtimeSeconds = 0;
  std::int64_t mtimeNanoseconds = 0;
  unsigned mode = 0644;
};

class UpdateCallback final : public abi::IArchiveUpdateCallback,
                             public abi::ICryptoGetTextPassword2,
                             public RefCounted<UpdateCallback> {
 public:
  UpdateCallback(const std::vector<SourceItem>& items, CallbackProxy& proxy, std::wstring password);

  std::optional<ErrorCode> Failure() const;

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT SetTotal(std::uint64_t total) noexcept override;
  abi::HRESULT SetCompleted(const std::uint64_t* completed) noexcept override;
  abi::HRESULT GetUpdateItemInfo(std::uint32_t index, std::int32_t* newData, std::int32_t* newProps,
                                 std::uint32_t* indexInArchive) noexcept override;
  abi::HRESULT GetProperty(std::uint32_t index, abi::PROPID propId, abi::PROPVARIANT* value) noexcept override;
  abi::HRESULT GetStream(std::uint32_t index, abi::ISequentialInStream** stream) noexcept override;
  abi::HRESULT SetOperationResult(std::int32_t result) noexcept override;
  abi::HRESULT CryptoGetTextPassword2(std::int32_t* isDefined, abi::BSTR* password) noexcept override;

 private:
  friend class RefCounted<UpdateCallback>;
  ~UpdateCallback() = default;

  const std::vector<SourceItem>& items_;
  CallbackProxy& proxy_;
  std::wstring password_;
  std::atomic<bool> unreadable_{false};
};

}  // namespace tw::sevenzip
