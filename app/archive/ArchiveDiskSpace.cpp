#include "app/archive/ArchiveDiskSpace.h"

#include <sys/statvfs.h>

#include "platform/base/TextCodec.h"

namespace tw::archive {

std::uint64_t AvailableBytesFor(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return 0;
  std::string folder = tw::WideToUtf8Lossy(path);
  for (;;) {
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) == 0) {
      const std::uint64_t blocks = info.f_bavail, size = info.f_frsize;
      return size != 0 && blocks > UINT64_MAX / size ? UINT64_MAX : blocks * size;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (folder == "/" || slash == std::string::npos) return 0;
    folder.erase(slash == 0 ? 1 : slash);
  }
}

}  // namespace tw::archive
