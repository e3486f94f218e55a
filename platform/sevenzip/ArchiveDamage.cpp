/*
 * Reads the library's error flags for an opened archive and turns them into one error code. A tar
 * that stops exactly where its data ends is let through.
 */
#include "platform/sevenzip/ArchiveDamage.h"

#include "platform/sevenzip/library/PropVariant.h"

namespace tw::sevenzip {

std::uint32_t ArchiveErrorFlags(abi::IInArchive* archive) {
  PropVariant flags;
  // A failed query counts as no flags at all.
  if (archive->GetArchiveProperty(abi::kpidErrorFlags, flags.Out()) != abi::kOk) return 0;
  return static_cast<std::uint32_t>(flags.UInt().value_or(0));
}

std::optional<ErrorCode> ArchiveDamage(abi::IInArchive* archive, bool tar, std::uint64_t size,
                                       std::uint64_t uncounted) {
  const std::uint32_t flags = ArchiveErrorFlags(archive);
  // Header damage is reported ahead of an unexpected end.
  if (flags & (abi::kErrorHeaders | abi::kErrorIsNotArc)) return ErrorCode::ExtractHeadersError;
  if (!(flags & abi::kErrorUnexpectedEnd)) return std::nullopt;
  if (tar) {
    // The tar's items end exactly where its bytes do.
    PropVariant read;
    const bool known = archive->GetArchiveProperty(abi::kpidPhySize, read.Out()) == abi::kOk && read.UInt();
    // E.g. a physical size of 10240 plus 0 uncounted against a 10240-byte file counts as whole,
    // while 9728 would not.
    if (known && *read.UInt() + uncounted == size) return std::nullopt;
  }
  return ErrorCode::ExtractUnexpectedEnd;
}

}  // namespace tw::sevenzip
