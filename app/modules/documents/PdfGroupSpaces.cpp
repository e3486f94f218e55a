#include "PdfGroupSpaces.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tw::modules::documents {

namespace {

constexpr std::string_view kTransparency = "/S/Transparency";
constexpr std::string_view kGroup = "/Type/Group";
constexpr std::string_view kRgbSpace = "/CS/DeviceRGB";
// A group dictionary is a few dozen bytes; a match spread wider is no group.
constexpr std::size_t kMaxReach = 256;

}  // namespace

std::size_t BlankGroupRgbSpaces(char* bytes, std::size_t size) {
  const std::string_view text(bytes, size);
  std::size_t count = 0;
  for (std::size_t at = text.find(kTransparency); at != std::string_view::npos; at = text.find(kTransparency, at + 1)) {
    const std::size_t open = text.rfind("<<", at);
    const std::size_t close = text.find(">>", at);
    if (open == std::string_view::npos || close == std::string_view::npos || at - open > kMaxReach ||
        close - at > kMaxReach)
      continue;
    const std::string_view dict = text.substr(open, close - open);
    const std::size_t space = dict.find(kRgbSpace);
    if (dict.find(kGroup) == std::string_view::npos || space == std::string_view::npos) continue;
    std::memset(bytes + open + space, ' ', kRgbSpace.size());
    ++count;
  }
  return count;
}

bool BlankGroupRgbSpacesInFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) error = "not a regular file";
  if (ok && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      error = std::strerror(errno);
      ok = false;
    } else {
      if (BlankGroupRgbSpaces(static_cast<char*>(map), size) > 0 && ::msync(map, size, MS_SYNC) != 0) {
        error = std::strerror(errno);
        ok = false;
      }
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace tw::modules::documents
