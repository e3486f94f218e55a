#pragma once
// Reading one item's properties from an opened archive handler.
#include <cstdint>
#include <optional>

#include "platform/sevenzip/ArchiveItem.h"
#include "platform/sevenzip/SevenZipAbi.h"
#include "platform/sevenzip/ZipStoredNames.h"

namespace tw::sevenzip {

struct ItemDetails {
  ArchiveItem item;
  bool hasSize = false;
  std::optional<unsigned> posixMode;         // permission and type bits when stored
  std::optional<std::int64_t> mtimeSeconds;  // since 1970, when stored
  std::int64_t mtimeNanoseconds = 0;
  bool special = false;                      // a link, device, pipe or socket
};

// zipNames: the stored names of a zip, whose legacy names are read again
// from their bytes (see ZipStoredNames).
ItemDetails ReadItemDetails(abi::IInArchive* archive, std::uint32_t index, const ZipStoredNames* zipNames = nullptr);

// 100-ns ticks since 1601 to seconds since 1970.
std::int64_t FileTimeToUnixSeconds(abi::FILETIME time);

}  // namespace tw::sevenzip
