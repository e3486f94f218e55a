/*
 * Creates folders and reserves free file names, converting each wide path with ToOsPath and giving
 * up when it has no exact UTF-8 form. CreateFolderPath and CreateDirRecursive build whole chains
 * under one process-wide mutex. EnsureFolder and PrepareFolder each make a single level without
 * taking it. Names are reserved by exclusive creation, so a name counts as free only while nothing
 * at all has it. TestFolderWritable removes its probe file again, while MakeUniqueFilePath leaves
 * its empty file for the caller.
 */
#include "app/core/files/FolderOps.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

// Compared with Utf16Length using ">=", so a 259-unit name passes and a 260-unit name fails.
constexpr std::size_t kMaxPath = 260;  // a free name must stay below this, in UTF-16 units

// A function-local static, built on first use and shared by every chain any thread builds.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns runs of "/" into one and drops trailing ones but keeps a lone root: "//home//u/" ->
// "/home/u", "///" -> "/".
std::string CollapseSlashes(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The data folder holds the settings and the selection lists handed over by
// the file managers, so whichever caller creates it makes it private; every
// other folder (the user's output folders too) gets the usual mode.
mode_t NewFolderMode(const std::string& path) {
  const std::string data = tw::DataHomeDir();
  if (data.empty()) return 0777;
  // The match is on text after collapsing slashes, and mkdir still applies the process umask to
  // both modes.
  return CollapseSlashes(path) == CollapseSlashes(data + "/TWZip") ? 0700 : 0777;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), NewFolderMode(path)) == 0; }

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates every level of an absolute or relative UTF-8 path; false at the
// first level that cannot be made a folder.
bool MakeChain(const std::string& path) {
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string prefix = path.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/') continue;  // doubled separators
    // The second IsFolder covers another process creating the level between the test and mkdir. A
    // non-folder in the way fails all three checks.
    if (!IsFolder(prefix) && !MakeFolder(prefix) && !IsFolder(prefix)) return false;
  }
  return IsFolder(path) || MakeFolder(path) || IsFolder(path);
}

enum class Reserve { Created, Exists, Failed };

Reserve ReserveFile(const std::string& path) {
  // With O_CREAT|O_EXCL, open fails with EEXIST when any entry has the name, a dangling link
  // included, so only one creator wins across processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd >= 0) {
    ::close(fd);
    return Reserve::Created;
  }
  return errno == EEXIST ? Reserve::Exists : Reserve::Failed;
}

// lstat, so a symbolic link is never taken for a plain file.
bool IsPlainFile(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool CreateFolderPath(const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty()) return false;
  std::lock_guard lock(FolderLock());
  return MakeChain(*os);
}

int CreateDirRecursive(const wchar_t* path) {
  if (path == nullptr) return 22;
  auto os = ToOsPath(path);
  if (!os || os->empty()) return -1;
  // An existing folder returns 0 before the lock is taken.
  if (IsFolder(*os)) return 0;
  while (os->size() > 1 && os->back() == '/') os->pop_back();
  std::lock_guard lock(FolderLock());
  return MakeChain(*os) ? 0 : -1;
}

void EnsureFolder(const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty() || IsFolder(*os)) return;
  // The result is ignored and no lock is taken.
  MakeFolder(*os);  // callers test the folder afterwards
}

std::wstring PrepareFolder(const std::wstring& path) {
  // An empty folder would come back as "/" and send output to the root.
  if (path.empty()) return {};
  std::wstring candidate = path;
  for (int i = 0;; ++i) {
    const auto os = ToOsPath(candidate);
    if (!os) return {};
    // Exists uses lstat and IsFolder uses stat, so a link to a folder is accepted, while a file or
    // a dangling link moves on. If "out" is a file, "out(0)" is tried next, then "out(1)".
    if (!Exists(*os) || IsFolder(*os)) {
      if (!IsFolder(*os)) MakeFolder(*os);  // a failure shows when the folder is used
      // The "/" is appended even when MakeFolder failed.
      return candidate + L'/';
    }
    // Stops before i would overflow.
    if (i == INT32_MAX) return {};
    candidate = path + FormatWString(L"(%d)", i);
  }
}

std::wstring MakeUniqueFilePath(const std::wstring& folder, const std::wstring& title, const std::wstring& extension) {
  if (folder.empty()) return {};
  std::wstring base = folder;
  NormalizeFolderPath(base);
  base += title;
  std::wstring candidate = FormatWString(L"%s.%s", base, extension);
  if (tw::Utf16Length(candidate) >= kMaxPath) return {};
  for (int i = 0; i <= 65534; ++i) {
    // For base "/out/clip" and extension "mp4": "/out/clip.mp4", then "/out/clip_1.mp4",
    // "/out/clip_2.mp4", up to 65535 tries.
    if (i > 0) candidate = FormatWString(L"%s_%d.%s", base, i, extension);
    if (tw::Utf16Length(candidate) >= kMaxPath) return {};
    const auto os = ToOsPath(candidate);
    if (!os) return {};
    switch (ReserveFile(*os)) {
      case Reserve::Created:
        // The name is returned only when lstat sees a regular file where it was created.
        return IsPlainFile(*os) ? candidate : std::wstring();
      case Reserve::Exists:
        continue;
      case Reserve::Failed:
        // Any error other than "exists" (permissions, a missing folder) ends the search.
        return {};
    }
  }
  return {};
}

bool TestFolderWritable(const std::wstring& folder) {
  if (folder.empty()) return false;
  std::wstring dir = folder;
  NormalizeFolderPath(dir);
  const auto osDir = ToOsPath(dir);
  // The folder must already exist (stat follows links).
  if (!osDir || !IsFolder(*osDir)) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::wstring name =
        FormatWString(L"%s%s.txt", dir, FormatLocalTime(L"%.4d%.2d%.2d#%.2d-%.2d-%.2d.%.3d"));
    if (tw::Utf16Length(name) >= kMaxPath) return false;
    const auto os = ToOsPath(name);
    if (!os) return false;
    const Reserve r = ReserveFile(*os);
    if (r == Reserve::Failed) return false;
    if (r == Reserve::Exists) continue;
    // The file type is read before the unlink removes the probe.
    const bool plain = IsPlainFile(*os);
    ::unlink(os->c_str());
    return plain;
  }
  return false;
}

bool IsFolderWritable(bool useFirst, const std::wstring& first, const std::wstring& second) {
  // The first folder is used only when chosen and non-empty; an empty second folder gives false.
  return TestFolderWritable(useFirst && !first.empty() ? first : second);
}

}  // namespace tw::core
