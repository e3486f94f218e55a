/*
 * Converts the wide path to UTF-8, replacing characters it cannot encode, then asks the platform.
 */
#include "app/archive/ArchiveDiskSpace.h"

#include "platform/base/FileCommit.h"
#include "platform/base/TextCodec.h"

namespace tw::archive {

std::uint64_t AvailableBytesFor(const std::wstring& path) {
  return tw::AvailableBytes(tw::WideToUtf8Lossy(path));
}

}  // namespace tw::archive
