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

// The damage the flags report of an archive read from `size` bytes, or none.
// A tar whose items end exactly where its bytes do, without end-of-archive
// blocks, is whole, though the library calls it an unexpected end: tar tools
// write and read such tars. One cut inside a header or an item is not.
// uncounted: the bytes the library read but left out of its physical size
// (the items' data a one-way test run copies).
std::optional<ErrorCode> ArchiveDamage(abi::IInArchive* archive, bool tar, std::uint64_t size,
                                       std::uint64_t uncounted = 0);

}  // namespace tw::sevenzip
