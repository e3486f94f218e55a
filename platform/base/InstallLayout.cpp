#include "InstallLayout.h"

#include <string_view>
#include <sys/stat.h>

#include "platform/base/KnownFolders.h"

namespace tw {
namespace {

bool FolderExists(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The prefix when `folder` is `<prefix>/<subdir>`, else nothing.
bool StripSubdir(const std::string& folder, std::string_view subdir, std::string& prefix) {
  if (folder.size() <= subdir.size() + 1 || !folder.ends_with(subdir)) return false;
  if (folder[folder.size() - subdir.size() - 1] != '/') return false;
  prefix = folder.substr(0, folder.size() - subdir.size() - 1);
  return true;
}

}  // namespace

InstallLayout InstallLayoutOf(const std::string& folder) {
  if (folder.empty()) return {};
  std::string prefix;
  // A program in bin/ counts as installed only with its parts beside bin/: a
  // build tree's bin/ has none.
  const bool installed = (StripSubdir(folder, kPartsSubdir, prefix) || StripSubdir(folder, kProgramsSubdir, prefix)) &&
                         FolderExists(prefix + "/" + kPartsSubdir);
  if (!installed) return {folder, folder, folder};
  return {prefix + "/" + kProgramsSubdir, prefix + "/" + kPartsSubdir, prefix + "/" + kDataSubdir};
}

InstallLayout ProgramLayout() { return InstallLayoutOf(ProgramDir()); }

std::string PartsDir() { return ProgramLayout().parts; }

std::string DataDir() { return ProgramLayout().data; }

}  // namespace tw
