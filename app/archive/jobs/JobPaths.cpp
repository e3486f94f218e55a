/*
 * Shared path helpers for the archive jobs: text splitting on '/', file queries through lstat on
 * the path's strict UTF-8 form, and moving, creating and removing folders. A path that does not
 * convert counts as missing, and a link is judged as itself, never as what it points to.
 * MakeFolders returns what it created, so RemoveEmptyFolders can later undo it innermost first.
 */
#include "app/archive/jobs/JobPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/settings/GlobalSetting.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace tw::archive {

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
  // A dot at position 0 keeps the name whole: ".profile" stays as it is, while "a.tar.gz" becomes
  // "a.tar".
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return name;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const std::wstring name = NameOf(path);
  const auto dot = name.rfind(L'.');
  // Same rule as TitleOf: ".profile" gives an empty extension, while "a.tar.gz" gives "gz".
  return dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot + 1);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  // A folder "/x/" with name "n" gives "/x/n"; an empty folder gives the name alone.
  return folder.back() == L'/' ? folder + name : folder + L'/' + name;
}

namespace {
bool Stat(const std::wstring& path, struct stat& st) {
  const auto bytes = tw::WideToUtf8Strict(path);
  // lstat keeps a link from passing as a folder or file; a name that fails strict UTF-8 conversion
  // reads as missing.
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

void MoveTreeInto(const std::wstring& from, const std::wstring& to,
                  const std::function<void(const std::wstring&)>& failed) {
  namespace fs = std::filesystem;
  const auto source = tw::WideToUtf8Strict(from);
  if (!source || !IsFolder(from)) return;
  std::error_code ec;
  // The iterator below overwrites ec, so a failed create shows up only as each file's failed move.
  fs::create_directories(tw::WideToUtf8Strict(to).value_or(std::string()), ec);
  fs::directory_iterator entries(*source, ec);
  for (; !ec && entries != fs::directory_iterator(); entries.increment(ec)) {
    const std::wstring name = tw::Utf8ToWideLossy(entries->path().filename().string());
    const std::wstring sourcePath = Join(from, name);
    const std::wstring targetPath = Join(to, name);
    std::error_code kind;
    // Link status: links and other special entries fit neither branch, so they stay in place
    // unreported.
    const fs::file_status status = entries->symlink_status(kind);
    if (fs::is_directory(status)) {
      MoveTreeInto(sourcePath, targetPath, failed);
    } else if (fs::is_regular_file(status)) {
      // Never onto something there: the target folder is this job's own.
      if (Exists(targetPath) || !ShellMoveFile(sourcePath, targetPath)) failed(targetPath);
    }
  }
  // An error opening or stepping through `from` reports `to` as a whole; files moved before it
  // stay moved.
  if (ec) failed(to);
}

std::vector<std::wstring> MakeFolders(const std::wstring& folder) {
  std::vector<std::wstring> missing;
  // For /a/b/c with only /a present, missing becomes /a/b then /a/b/c.
  for (std::wstring up = folder; !up.empty() && !Exists(up); up = FolderOf(up)) missing.insert(missing.begin(), up);
  // When nothing is missing or the create fails, the result is empty, so the caller records
  // nothing to remove.
  if (missing.empty() || !CreateFolderPath(folder)) return {};
  return missing;
}

void RemoveEmptyFolders(const std::vector<std::wstring>& folders) {
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const auto os = tw::WideToUtf8Strict(*it);
    if (os) ::rmdir(os->c_str());  // fails, as it should, on a folder that is not empty
  }
}

void DeletePaths(const std::vector<std::wstring>& paths) {
  for (const auto& path : paths) {
    // A link to a folder is not a folder to lstat, so it goes to ShellDeleteFile, not
    // DeleteFolder.
    if (IsFolder(path)) {
      DeleteFolder(path);
    } else if (Exists(path)) {
      ShellDeleteFile(path);
    }
  }
}

}  // namespace archivejobs

}  // namespace tw::archive
