#pragma once
// Reading one item's properties from an opened archive handler.
#include <cstdint>
#include <optional>

#include "platform/sevenzip/ArchiveItem.h"
#include "platform/sevenzip/PaxSparse.h"
#include "platform/sevenzip/library/SevenZipAbi.h"
#include "platform/sevenzip/ZipStoredNames.h"

namespace tw::sevenzip {

// What an item is beyond its folder flag. Only regular files and folders are
// written; a hard link to a file written earlier becomes a copy of it.
enum class ItemKind { Regular, SymLink, HardLink, Device, Metadata };

struct ItemDetails {
  ArchiveItem item;
  ItemKind kind = ItemKind::Regular;
  std::wstring linkTarget;  // of a hard link, as the archive stores it
  bool hasSize = false;
  std::optional<unsigned> posixMode;         // permission and type bits when stored
  std::optional<std::int64_t> mtimeSeconds;  // since 1970, when stored
  std::int64_t mtimeNanoseconds = 0;
  bool special = false;                      // anything but a regular file or folder
  wchar_t tarType = 0;                       // tar: the header's type letter, when read
  // tar: a file with holes in a pax form; the item's path and size are the
  // real file's.
  std::optional<PaxSparse> sparse;
};

struct ItemReadOptions {
  const ZipStoredNames* zipNames = nullptr;  // the stored names of a zip (see ZipStoredNames)
  bool tar = false;                          // tar: metadata headers are recognised by their type
};

ItemDetails ReadItemDetails(abi::IInArchive* archive, std::uint32_t index, const ItemReadOptions& options = {});

// 100-ns ticks since 1601 to seconds since 1970.
std::int64_t FileTimeToUnixSeconds(abi::FILETIME time);

}  // namespace tw::sevenzip
