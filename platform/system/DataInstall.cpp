#include "platform/system/DataInstall.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/KnownFolders.h"
#include "platform/system/NamedObjects.h"

namespace tw {

bool CreateEmptyUtf16File(const std::string& path) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd, "\xFF\xFE", 2);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n == 2) return true;
  ::unlink(path.c_str());
  return false;
}

bool InstallDataFolder() {
  const std::string data = DataHomeDir();
  if (data.empty()) return false;
  const std::string folder = data + "/TWZip";
  // A folder reached through a link, or another user's, is used as it is:
  // only the lock needs a private one.
  struct stat st{};
  if (!MakePrivateFolder(folder) && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
  const std::string config = folder + "/config.ini";
  CreateEmptyUtf16File(config);
  return ::stat(config.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tw
