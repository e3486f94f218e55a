#include "platform/system/NamedObjects.h"

#include <sys/stat.h>

#include "platform/base/KnownFolders.h"

namespace tw {

bool MakePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string prefix = path.substr(0, pos);
    if (!prefix.empty() && prefix.back() != '/') ::mkdir(prefix.c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string NamedObjectPath(const std::string& name, const std::string& suffix) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return {};
  std::string folder = RuntimeDir();
  // A runtime folder that is missing, shared or another user's (after su or
  // sudo -E, in containers) would let others see or take our locks.
  if (!IsPrivateFolder(folder)) {
    const std::string data = DataHomeDir();
    if (data.empty()) return {};
    folder = data + "/TWZip";
    if (!MakePrivateFolder(folder) || !IsPrivateFolder(folder)) return {};
  }
  return folder + "/" + name + suffix;
}

}  // namespace tw
