/*
 * Reads /proc/<pid>/status and checks the second number of its "Uid:" line, the effective user id.
 * The shutdown privilege needs no work here, so enabling it reports success.
 */
#include "app/core/process/ProcessPrivileges.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tw::core {

bool IsProcessElevated(pid_t processId) {
  if (processId <= 0) return false;
  const std::string path = "/proc/" + std::to_string(processId) + "/status";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A process that does not exist (ENOENT) gives false; EACCES or EPERM counts as elevated.
  if (fd < 0) return errno == EACCES || errno == EPERM;
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    // A read error stops reading, and whatever was read so far is still parsed.
    if (n < 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    long real = -1, effective = -1;
    // For example, "Uid:\t1000\t0\t0\t0" gives real 1000 and effective 0, so the result is true.
    fields >> real >> effective;
    return !fields.fail() && effective == 0;
  }
  return false;
}

bool EnableShutdownPrivilege() { return true; }

}  // namespace tw::core
