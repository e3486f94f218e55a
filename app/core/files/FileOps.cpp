#include "app/core/files/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/files/OsPath.h"
#include "platform/base/FileCommit.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

namespace fs = std::filesystem;

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// An absolute path that names something other than the root.
std::optional<fs::path> DeletablePath(const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty() || (*os)[0] != '/') return std::nullopt;
  const fs::path normal = fs::path(*os).lexically_normal();
  if (normal == "/" || normal.relative_path().empty()) return std::nullopt;
  return fs::path(*os);
}

bool RemoveTree(const std::wstring& path) {
  const auto target = DeletablePath(path);
  if (!target) return false;
  std::error_code ec;
  const auto removed = fs::remove_all(*target, ec);
  return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool IsFolderNoFollow(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every byte of one descriptor into another; false on any read or write failure.
bool CopyContents(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

bool IsNamed(const dirent* e, const char* name) { return std::string_view(e->d_name) == name; }

// The names in one folder, in the order the file system lists them; the
// folder is closed before its subfolders are entered, so a walk holds one
// descriptor however deep the tree is.
bool ListNames(const std::string& folder, std::vector<std::string>& names) {
  DirHandle dir(::opendir(folder.c_str()));
  if (!dir) return false;
  errno = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    if (!IsNamed(e, ".") && !IsNamed(e, "..")) names.emplace_back(e->d_name);
    errno = 0;
  }
  return errno == 0;
}

// A copy of a regular file made whole beside the target and renamed over
// whatever is there (a link itself, never what it points to), so the old file
// stays whole until the new one is. A folder at the target is refused.
bool CopyFileOver(const std::string& src, const std::string& dst, CopyTime time) {
  if (src.empty() || dst.empty() || dst.back() == '/' || IsFolderNoFollow(dst)) return false;
  // O_NONBLOCK: a FIFO named as the source must not block; only a regular file is copied.
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st{};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  std::string temporary;
  const int out = tw::CreatePartBeside(AT_FDCWD, dst, O_WRONLY, st.st_mode & 0777, temporary);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool whole = CopyContents(in, out);
  ::close(in);
  // A mode the target's file system cannot store leaves the copy whole.
  whole = whole && tw::SetFileMode(out, st.st_mode & 0777) == 0;
  if (whole && time == CopyTime::Source) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out, times);  // a time that cannot be set leaves the copy valid
  }
  whole = ::close(out) == 0 && whole;
  if (!whole || tw::FileCommitCalls().renameat(AT_FDCWD, temporary.c_str(), AT_FDCWD, dst.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Copies what `from` names to exactly `to`: a folder with everything below it
// (into a folder already there), each file as CopyFileOver makes it with its
// time, a link as a link. Stops at the first entry it cannot copy (a pipe, a
// socket, a device, a failed write).
bool CopyEntry(const std::string& from, const std::string& to) {
  struct stat st{};
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return CopyFileOver(from, to, CopyTime::Source);
  std::error_code ec;
  if (S_ISLNK(st.st_mode)) {
    if (IsFolderNoFollow(to)) return false;
    fs::remove(to, ec);
    fs::copy_symlink(from, to, ec);
    return !ec;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  // Its owner may always fill it, whatever mode the source folder has.
  if (::mkdir(to.c_str(), (st.st_mode & 0777) | S_IRWXU) != 0 && !(errno == EEXIST && IsFolderNoFollow(to)))
    return false;
  std::vector<std::string> names;
  if (!ListNames(from, names)) return false;
  for (const auto& name : names)
    if (!CopyEntry(from + "/" + name, to + "/" + name)) return false;
  return true;
}

// A target that is a folder receives the source inside it.
bool CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::path target = to;
  if (fs::is_directory(to, ec)) target /= from.filename();
  if (fs::equivalent(from, target, ec)) return false;
  return CopyEntry(from.string(), target.string());
}

// False when some folder of the tree could not be read; what could be read
// is listed all the same.
bool Walk(const std::string& folder, std::vector<std::wstring>& files) {
  std::vector<std::string> names;
  bool whole = ListNames(folder, names);
  for (const auto& name : names) {
    const std::string full = (folder == "/" ? std::string() : folder) + "/" + name;
    struct stat st{};
    if (::lstat(full.c_str(), &st) != 0) {
      whole = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      whole = Walk(full, files) && whole;
    } else if (S_ISLNK(st.st_mode)) {
      struct stat target{};
      if (::stat(full.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) files.push_back(FromOsPath(full));
    } else if (!tw::IsPartFileName(name)) {  // a file not yet whole is no one's input
      files.push_back(FromOsPath(full));
    }
  }
  return whole;
}

}  // namespace

bool DeleteFolder(const std::wstring& path) { return RemoveTree(path); }

bool ShellDeleteFile(const std::wstring& path) { return RemoveTree(path); }

bool ShellCopyFile(const std::wstring& from, const std::wstring& to) {
  const auto src = ToOsPath(from);
  const auto dst = ToOsPath(to);
  if (!src || !dst || src->empty() || dst->empty()) return false;
  return CopyTree(*src, *dst);
}

bool ShellMoveFile(const std::wstring& from, const std::wstring& to) {
  const auto src = ToOsPath(from);
  const auto dst = ToOsPath(to);
  if (!src || !dst || src->empty() || dst->empty()) return false;
  std::error_code ec;
  fs::path target = *dst;
  if (fs::is_directory(target, ec)) target /= fs::path(*src).filename();
  if (tw::FileCommitCalls().renameat(AT_FDCWD, src->c_str(), AT_FDCWD, target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system: copy, then remove the source only when the copy is
  // whole. A copy that failed half way is taken back when it made the target.
  const bool targetExisted = fs::exists(fs::symlink_status(target, ec));
  if (!CopyEntry(*src, target.string())) {
    if (!targetExisted) fs::remove_all(target, ec);
    return false;
  }
  fs::remove_all(*src, ec);
  return !ec;
}

bool CopyFileReplace(const std::wstring& from, const std::wstring& to, CopyTime time) {
  const auto src = ToOsPath(from);
  const auto dst = ToOsPath(to);
  return src && dst && CopyFileOver(*src, *dst, time);
}

bool CollectFiles(const wchar_t* path, std::vector<std::wstring>& files) {
  if (path == nullptr) return false;
  std::wstring text = path;
  const auto os = ToOsPath(text);
  if (!os || os->empty()) return false;
  struct stat st{};
  if (::stat(os->c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    std::string folder = *os;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return Walk(folder, files);
  }
  files.push_back(text);
  return true;
}

void DeleteMagickTempFiles(const std::wstring& folder) {
  const auto os = ToOsPath(folder);
  if (!os || os->empty()) return;
  DirHandle dir(::opendir(os->c_str()));
  if (!dir) return;
  const std::string base = os->back() == '/' ? *os : *os + "/";
  while (const dirent* e = ::readdir(dir.get())) {
    if (std::string_view(e->d_name).rfind("magick-", 0) != 0) continue;
    const std::string full = base + e->d_name;
    struct stat st{};
    if (::lstat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(full.c_str());  // best effort
  }
}

std::wstring AbsolutePath(const std::wstring& path) {
  if (path.empty() || path[0] == L'/') return path;
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) return path;
  std::wstring base = tw::Utf8ToWideLossy(cwd.get());
  if (base.back() != L'/') base += L'/';
  return base + path;
}

std::uint64_t GetDiskFreeBytes(const std::wstring& path) {
  const auto os = ToOsPath(path);
  return os ? tw::AvailableBytes(*os) : 0;
}

std::uint64_t GetFileSizeByPath(const std::wstring& path) {
  const auto os = ToOsPath(path);
  struct stat st{};
  if (!os || os->empty() || ::stat(os->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace tw::core
