/*
 * Small POSIX path helpers: a string split for the parent folder, the data folder under the XDG
 * data home, a mkdir -p style folder creator, and an existence test that converts wide paths
 * strictly to UTF-8.
 */
#include "ShellPathUtil.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::wstring GetParentFolder(const std::wstring& path) {
  const auto slash = path.rfind(L'/');
  // A path ending in "/" counts as having no folder part, so "/a/b/" gives empty while "/a/b"
  // gives "/a/".
  if (slash == std::wstring::npos || slash + 1 == path.size()) return {};
  return path.substr(0, slash + 1);
}

std::string GetShellDataFolder() {
  // The data folder helper of the main program is not shared with the
  // extensions yet; this is the one place that names the folder.
  const std::string dataHome = tw::DataHomeDir();
  return dataHome.empty() ? std::string() : dataHome + "/TWZip";
}

int CreateDirectoryTree(const std::string& path) {
  if (path.empty()) return 22;
  if (IsFolder(path)) return 0;
  std::string copy = path;
  while (copy.size() > 1 && copy.back() == '/') copy.pop_back();
  // Starting at index 1 keeps a leading "/" from becoming an empty prefix. For "/x/y" the loop
  // makes "/x", and "/x/y" itself is made below.
  for (std::size_t i = 1; i < copy.size(); ++i) {
    if (copy[i] != '/') continue;
    const std::string prefix = copy.substr(0, i);
    // EEXIST is accepted, since the folder can appear between the check and the mkdir.
    if (!IsFolder(prefix) && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  // A final mkdir failure still counts as success when the folder exists afterwards.
  if (::mkdir(copy.c_str(), 0700) == 0 || IsFolder(copy)) return 0;
  return -1;
}

bool PathExists(const std::wstring& path) {
  const auto utf8 = tw::WideToUtf8Strict(path);
  struct stat st{};
  // A path without a strict UTF-8 form reports as absent.
  return utf8 && ::stat(utf8->c_str(), &st) == 0;
}
