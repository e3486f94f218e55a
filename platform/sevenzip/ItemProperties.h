#pragma once
// Reading one item's properties from an opened archive handler.
#include <cstdint>
#include <optional>

#include "platform/sevenzip/ArchiveItem.h"
#include "platform/sevenzip/SevenZipAbi.h"

namespace tw::sevenzip {

struct ItemDetails {
  ArchiveItem item;
  bool hasSize = false;
  std::optional<unsigned> posixMode;         // permission and type bits when stored
  std::optional<std::int64_t> mtimeSeconds;  // since 1970, when stored
  std::int64_t mtimeNanoseconds = 0;
  bool special = false;                      // a link, device, pipe or socket
};

// legacyZipNames: the archive is a zip whose names without the UTF-8 flag the
// library decodes as code page 437; such a name that is valid GBK (the code
// page of the Chinese Windows systems that write most of them) is read as GBK.
ItemDetails ReadItemDetails(abi::IInArchive* archive, std::uint32_t index, bool legacyZipNames = false);

// The GBK reading of a name decoded as code page 437, or the name itself.
std::wstring RecodeLegacyZipName(const std::wstring& name);

// 100-ns ticks since 1601 to seconds since 1970.
std::int64_t FileTimeToUnixSeconds(abi::FILETIME time);

}  // namespace tw::sevenzip
