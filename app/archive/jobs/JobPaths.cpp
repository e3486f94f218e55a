#include "app/archive/jobs/JobPaths.h"

#include <sys/stat.h>

#include "app/core/files/FileOps.h"
#include "app/core/settings/GlobalSetting.h"
#include "platform/base/TextCodec.h"

namespace archivejobs {

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring TitleOf(const std::wstring& path) {
  std::wstring name = NameOf(path);
  const auto dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const std::wstring name = NameOf(path);
  const auto dot = name.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  return folder.back() == L'/' ? folder + name : folder + L'/' + name;
}

namespace {
bool Stat(const std::wstring& path, struct stat& st) {
  const auto bytes = tw::WideToUtf8Strict(path);
  return bytes && lstat(bytes->c_str(), &st) == 0;
}
}  // namespace

JobSettings JobSettings::Current() {
  const GlobalSetting& settings = GlobalSetting::Instance();
  return {settings.doneCreatDir, settings.doneOpenFile};
}

std::wstring OutputBase(const std::wstring& folder) { return OutputBase(folder, GlobalSetting::Instance().doneCreatDir); }

std::wstring OutputBase(const std::wstring& folder, bool subfolder) {
  return subfolder ? Join(folder, L"TollwickZip") : folder;
}

bool Exists(const std::wstring& path) {
  struct stat st {};
  return Stat(path, st);
}

bool IsFolder(const std::wstring& path) {
  struct stat st {};
  return Stat(path, st) && S_ISDIR(st.st_mode);
}

bool IsFile(const std::wstring& path) {
  struct stat st {};
  return Stat(path, st) && S_ISREG(st.st_mode);
}

void DeletePaths(const std::vector<std::wstring>& paths) {
  for (const auto& path : paths) {
    if (IsFolder(path)) {
      DeleteFolder(path);
    } else if (Exists(path)) {
      ShellDeleteFile(path);
    }
  }
}

}  // namespace archivejobs
