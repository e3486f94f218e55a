#include "platform/system/NamedObjects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/KnownFolders.h"

namespace tw {

bool MakePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string prefix = path.substr(0, pos);
    if (!prefix.empty() && prefix.back() != '/') ::mkdir(prefix.c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  // The mode is changed through the descriptor checked, so a link put in
  // its place meanwhile is never followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                  ((st.st_mode & 077) == 0 || ::fchmod(fd, st.st_mode & 0700) == 0);
  ::close(fd);
  return ok;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string NamedObjectFolder() {
  // A runtime folder that is missing, shared or another user's (after su or
  // sudo -E, in containers) would let others see or take our locks.
  const std::string runtime = RuntimeDir();
  if (IsPrivateFolder(runtime)) return runtime;
  const std::string data = DataHomeDir();
  return data.empty() ? std::string() : data + "/TWZip";
}

std::string NamedObjectPath(const std::string& name, const std::string& suffix) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return {};
  const std::string folder = NamedObjectFolder();
  if (folder.empty() || !MakePrivateFolder(folder)) return {};
  return folder + "/" + name + suffix;
}

}  // namespace tw
