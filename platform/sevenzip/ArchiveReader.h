#pragma once
// An opened archive: its items and totals, test and extraction. One reader
// lives for one operation; every failure is an ArchiveError.
#include <cstdint>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveFormat.h"
#include "platform/sevenzip/ArchiveItem.h"
#include "platform/sevenzip/callbacks/CallbackProxy.h"
#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/ItemNote.h"
#include "platform/sevenzip/ZipStoredNames.h"

namespace tw::sevenzip {

// The name of the one item of a single stream that stores none: the archive's
// name without its compression extension; the short tar forms (".tgz",
// ".tbz2" ...) give ".tar".
std::wstring DefaultItemName(const std::wstring& archivePath);

class ArchiveReader {
 public:
  // Opens the archive with the format (Auto: the first format that opens
  // it). A first volume "name.001" of a format other than Split is read with
  // all its volumes as one file. The password opens archives with encrypted
  // names; without one, askPassword is asked when the archive needs it.
  // Clearing *keepGoing from another thread ends the opening with
  // ArchiveError(Aborted) (a listing that its window no longer wants).
  ArchiveReader(const std::wstring& path, const InFormat& format, const std::wstring& password = L"",
                std::function<std::wstring()> askPassword = {}, const std::atomic<bool>* keepGoing = nullptr);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  const InFormat& Format() const { return *format_; }
  const std::wstring& Path() const { return path_; }
  // The password in use (given, or answered while opening).
  const std::wstring& Password() const { return password_; }
  bool IsPasswordDefined() const { return !password_.empty(); }
  // The password and the asker for the operations that follow.
  void SetPassword(const std::wstring& password) { password_ = password; }
  void SetPasswordCallback(std::function<std::wstring()> askPassword) { askPassword_ = std::move(askPassword); }

  // Where an item goes below the output folder, in place of its own path
  // (the writer still normalises it).
  using ItemPathMapper = std::function<std::wstring(const ArchiveItem&)>;

  const std::vector<ArchiveItem>& Items() const { return items_; }
  std::uint32_t ItemsCount() const { return static_cast<std::uint32_t>(items_.size()); }
  std::uint32_t FoldersCount() const;
  std::uint32_t FilesCount() const;
  std::uint64_t Size() const;      // unpacked bytes of all items
  std::uint64_t PackSize() const;  // packed bytes of all items

  // Checks every item's data; throws the worst failure.
  void Test(const OperationCallbacks& callbacks = {});
  // Checks the chosen items' data only (a password check on one small item).
  void Test(const std::vector<std::uint32_t>& indices, const OperationCallbacks& callbacks = {});
  // Extracts the items (all when indices is empty) into the folder through
  // the safe writer; throws the worst failure after the other items came out.
  void Extract(const std::wstring& outputFolder, const std::vector<std::uint32_t>& indices = {},
               const OperationCallbacks& callbacks = {}, const ItemPathMapper& mapPath = {});
  // Up to the first bytes of one item's data (fewer when it is shorter);
  // nothing is written anywhere. Damage met before they are in throws as
  // Stream does.
  std::string ReadHead(std::uint32_t index, std::size_t bytes);
  // Hands one item's data to sink piece by piece as it is unpacked; nothing
  // is written anywhere. False from sink stops it early (no failure then).
  // Throws the item's damage as its extraction would, Aborted once
  // keepGoing says false, and whatever sink throws.
  void Stream(std::uint32_t index, const std::function<bool(const char*, std::size_t)>& sink,
              const std::function<bool()>& keepGoing = {});

  // Damage the library met in the headers while opening (a broken header
  // after the first items): the items before it are listed and extract, and
  // whoever lists or extracts them reports it.
  std::optional<ErrorCode> Damage() const { return damage_; }

  // Items of the last extraction that did not come out as themselves.
  const std::vector<ItemNote>& Notes() const { return notes_; }
  // Of those, the ones left out (links, devices, metadata).
  unsigned SkippedSpecialItems() const;
  // Another file the extraction must never replace (the archive a stage
  // was unpacked from).
  void ProtectAlso(const std::wstring& path) { alsoProtected_.push_back(path); }

 private:
  void OpenWith(const InFormat& format, bool lastChance);
  void Run(const std::wstring* outputFolder, const std::vector<std::uint32_t>& indices,
           const OperationCallbacks& callbacks, const ItemPathMapper& mapPath);

  std::wstring path_;
  const InFormat* format_;
  std::wstring password_;
  std::function<std::wstring()> askPassword_;
  const std::atomic<bool>* keepGoing_ = nullptr;
  ComPtr<abi::IInArchive> archive_;
  ZipStoredNames zipNames_;
  std::vector<ArchiveItem> items_;
  std::vector<ItemNote> notes_;
  std::vector<std::wstring> alsoProtected_;
  std::optional<ErrorCode> damage_;
};

}  // namespace tw::sevenzip
