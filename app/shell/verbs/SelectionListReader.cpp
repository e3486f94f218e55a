/*
 * Reads and maintains selection lists: files in the data folder's "temp/" whose names are 16 ASCII
 * letters or digits, each line holding one path in Base64. ReadSelectionList checks the name and
 * the folder, opens the file without following a link or blocking, limits its size and decodes it
 * line by line. It splits absolute paths within the path limit, kept once each, from the rejected
 * ones and then deletes the list. RenewSelectionList refreshes a list's time so that
 * RemoveStaleSelectionLists, which deletes lists older than a given age, keeps it.
 */
#include "app/shell/verbs/SelectionListReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>

#include "app/core/files/AppFolders.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace tw::shell {

namespace {

// A list holds paths, not data: anything larger is not a list.
constexpr off_t kMaxListBytes = 64 * 1024 * 1024;

// Reads to the end of the file and retries after EINTR. It fails on a read error, or once more
// than 64 MiB has arrived, which also limits a file that grows after fstat.
bool ReadWhole(int fd, std::string& out) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > static_cast<std::size_t>(kMaxListBytes)) return false;
  }
}

// folder + name for a list name, else nullopt.
std::optional<std::string> ListPath(const std::wstring& folder, const std::wstring& name) {
  // The name is checked first, so it can never hold a '/' or "..".
  if (!IsSelectionListName(name)) return std::nullopt;
  const auto folderOs = tw::WideToUtf8Strict(folder);
  // A folder that does not convert strictly to UTF-8 gives no path.
  if (folder.empty() || !folderOs) return std::nullopt;
  // Adds a '/' only when the folder lacks one: "/d/temp" and "/d/temp/" both give "/d/temp/NAME".
  return *folderOs + (folderOs->back() == '/' ? "" : "/") + tw::WideToUtf8Lossy(name);
}

}  // namespace

std::wstring SelectionListFolder() {
  const std::wstring data = GetDataDir();
  return data.empty() ? std::wstring() : data + L"temp/";
}

bool IsSelectionListName(const std::wstring& name) {
  if (name.size() != 16) return false;
  return std::all_of(name.begin(), name.end(), [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
  });
}

SelectionList ReadSelectionList(const std::wstring& folder, const std::wstring& name) {
  SelectionList result;
  if (!IsSelectionListName(name)) {
    tw::OutputDebugText("selection list: a name that is not a list name was ignored\n");
    return result;
  }
  const auto listPath = ListPath(folder, name);
  struct stat folderStat {};
  // The folder must exist as a directory; if it does not, the result is empty and nothing is
  // deleted.
  if (!listPath || ::stat(tw::WideToUtf8Lossy(folder).c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
    return result;
  }
  const std::string& path = *listPath;

  // O_NONBLOCK: a FIFO in its place must not block; O_NOFOLLOW: never a link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A missing list is not an error: the result is empty and nothing is logged.
  if (fd < 0 && errno == ENOENT) return result;
  std::string bytes;
  bool readable = false;
  if (fd >= 0) {
    struct stat st {};
    // The checks run on the opened descriptor, so the file that is read is the one that was
    // checked: a regular file within the limit.
    readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxListBytes && ReadWhole(fd, bytes);
    ::close(fd);
  }
  if (!readable) {
    tw::OutputDebugText("selection list: the list file cannot be read\n");
    // A partial read adds nothing, so a list that cannot be read yields no paths.
    bytes.clear();
  }

  std::unordered_set<std::wstring> seen;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    // The last line may lack a '\n'; it then ends at the end of the data.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    // Also accepts lines ending in CRLF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Base64 is ASCII; any other byte makes the line undecodable.
    std::wstring wideLine(line.begin(), line.end());
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      wideLine.clear();
    }
    const std::wstring decoded = Base64ToWide(wideLine);
    // Lines that decode to nothing are dropped without being listed as rejected.
    if (decoded.empty()) continue;
    // A relative path would be resolved in this process's folder, not the
    // writer's: it names no file we can know.
    if (!WithinPathLimit(decoded) || decoded.front() != L'/') {
      // Rejected paths keep duplicates; accepted ones keep only the first copy, in file order.
      result.rejected.push_back(decoded);
    } else if (seen.insert(decoded).second) {
      result.accepted.push_back(decoded);
    }
  }
  // Removed also when it could not be read, so a bad list is not left behind.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    tw::OutputDebugText("selection list: the list file cannot be deleted\n");
  }
  return result;
}

std::wstring ListNameOf(const std::vector<std::wstring>& commandLine) {
  // The list name is the second argument, such as {"extract", "Ab12Cd34Ef56Gh78"}; anything else
  // gives an empty name.
  return commandLine.size() >= 2 && IsSelectionListName(commandLine[1]) ? commandLine[1] : std::wstring();
}

void RemoveSelectionList(const std::wstring& folder, const std::wstring& name) {
  const auto path = ListPath(folder, name);
  if (path && ::unlink(path->c_str()) != 0 && errno != ENOENT) {
    tw::OutputDebugText("selection list: the list file cannot be deleted\n");
  }
}

void RenewSelectionList(const std::wstring& folder, const std::wstring& name) {
  const auto path = ListPath(folder, name);
  // Null times set both times to now, on the entry itself rather than a link's target, so the list
  // no longer looks stale.
  if (path && ::utimensat(AT_FDCWD, path->c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT) {
    tw::OutputDebugText("selection list: the list file cannot be dated anew\n");
  }
}

void RemoveStaleSelectionLists(const std::wstring& folder, const std::wstring& own, std::chrono::seconds maxAge) {
  const auto folderOs = tw::WideToUtf8Strict(folder);
  if (folder.empty() || !folderOs) return;
  // O_NOFOLLOW refuses a folder that is itself a symbolic link.
  const int dirFd = ::open(folderOs->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dirFd < 0) return;
  // After a successful fdopendir, closedir also closes dirFd, so dirFd is closed by hand only when
  // fdopendir fails.
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Widens byte by byte; any non-ASCII byte then fails the name check.
    const std::wstring wideName(name.begin(), name.end());
    if (!IsSelectionListName(wideName) || wideName == own) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Ages are in seconds: with maxAge 3600, a list last touched two hours ago is removed and one
    // touched 30 minutes ago is kept.
    if (now - st.st_mtime <= maxAge.count()) continue;
    // Flags 0 remove only entries that are not directories; a directory that matches the name
    // pattern stays.
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  if (removed > 0) {
    tw::OutputDebugText("selection list: " + std::to_string(removed) + " list(s) no one will read were removed\n");
  }
}

}  // namespace tw::shell
