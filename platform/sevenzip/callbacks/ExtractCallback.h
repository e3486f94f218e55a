#pragma once
// The library's callback while it extracts or tests: hands it a safe output
// stream per item, checks every item's result, asks for a password when an
// item needs one, and forwards progress through the locked proxy.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveItem.h"
#include "platform/sevenzip/callbacks/CallbackProxy.h"
#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/ItemNote.h"
#include "platform/sevenzip/ItemProperties.h"
#include "platform/sevenzip/PaxSparse.h"

namespace tw::sevenzip {

class SafeWriter;
class SafeFile;

class ExtractCallback final : public abi::IArchiveExtractCallback,
                              public abi::ICryptoGetTextPassword,
                              public RefCounted<ExtractCallback> {
 public:
  // writer null: test only. defaultName: the name of an item whose archive
  // stores none (a single compressed stream).
  // readOptions: how items of this archive are read; trustSizes: the format
  // stores every item's true size, so more data is an attack (single streams
  // store none, or one modulo 2^32).
  ExtractCallback(abi::IInArchive* archive, SafeWriter* writer, CallbackProxy& proxy, std::wstring password,
                  std::wstring defaultName, const ItemReadOptions& readOptions, bool trustSizes,
                  const std::function<std::wstring(const ArchiveItem&)>* mapPath = nullptr);

  // The worst failure seen, or none; password refusal and a stop asked by
  // the caller come first.
  std::optional<ErrorCode> Failure() const;
  const std::wstring& Password() const { return password_; }
  // Items left out (links, devices, metadata) and items written under
  // another name than their own, in the order met.
  const std::vector<ItemNote>& Notes() const { return notes_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT SetTotal(std::uint64_t total) noexcept override;
  abi::HRESULT SetCompleted(const std::uint64_t* completed) noexcept override;
  abi::HRESULT GetStream(std::uint32_t index, abi::ISequentialOutStream** out, std::int32_t askMode) noexcept override;
  abi::HRESULT PrepareOperation(std::int32_t askMode) noexcept override;
  abi::HRESULT SetOperationResult(std::int32_t result) noexcept override;
  abi::HRESULT CryptoGetTextPassword(abi::BSTR* password) noexcept override;

  // Shared with the item's output stream.
  struct ItemState {
    std::unique_ptr<SafeFile> file;
    std::unique_ptr<SparseExpander> sparse;  // writes a sparse item's data into file
    std::optional<ErrorCode> failure;
    bool fatal = false;
  };

 private:
  friend class RefCounted<ExtractCallback>;
  ~ExtractCallback();
  void Record(ErrorCode code);

  abi::IInArchive* archive_;
  SafeWriter* writer_;
  CallbackProxy& proxy_;
  std::wstring password_;
  std::wstring defaultName_;
  ItemReadOptions readOptions_;
  bool trustSizes_;
  const std::function<std::wstring(const ArchiveItem&)>* mapPath_;
  std::shared_ptr<ItemState> current_;
  bool currentEncrypted_ = false;
  std::optional<ErrorCode> worst_;
  bool passwordRefused_ = false;
  std::vector<ItemNote> notes_;
  // Where each file of this run went: its normalised archive path to the
  // pieces written, and the set of pieces taken.
  std::map<std::string, std::vector<std::string>> written_;
  std::set<std::vector<std::string>> taken_;

  // A name beside these pieces that no item of this run took and nothing on
  // disk holds: "stem_N.ext".
  std::vector<std::string> FreePieces(std::vector<std::string> pieces);
  void CopyHardLink(const ItemDetails& details, const std::vector<std::string>& pieces);
};

}  // namespace tw::sevenzip
