#pragma once
// What the library's archive error flags say of an archive it read: damage
// it met while going through the headers, after the items it could list.
#include <cstdint>
#include <optional>

#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

// The flags (kpidErrorFlags) of an opened archive; 0 when it gives none.
std::uint32_t ArchiveErrorFlags(abi::IInArchive* archive);

// The damage the flags report, or none. A tar that only ends without its
// end-of-archive blocks (the library calls that an unexpected end) is whole:
// tar tools write and read such tars, and an item cut short fails on its own.
std::optional<ErrorCode> FlaggedDamage(std::uint32_t flags, bool tar);

}  // namespace tw::sevenzip
