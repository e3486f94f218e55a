#include "platform/sevenzip/ArchiveDamage.h"

#include "platform/sevenzip/library/PropVariant.h"

namespace tw::sevenzip {

std::uint32_t ArchiveErrorFlags(abi::IInArchive* archive) {
  PropVariant flags;
  if (archive->GetArchiveProperty(abi::kpidErrorFlags, flags.Out()) != abi::kOk) return 0;
  return static_cast<std::uint32_t>(flags.UInt().value_or(0));
}

std::optional<ErrorCode> FlaggedDamage(std::uint32_t flags, bool tar) {
  if (flags & (abi::kErrorHeaders | abi::kErrorIsNotArc)) return ErrorCode::ExtractHeadersError;
  if ((flags & abi::kErrorUnexpectedEnd) && !tar) return ErrorCode::ExtractUnexpectedEnd;
  return std::nullopt;
}

}  // namespace tw::sevenzip
