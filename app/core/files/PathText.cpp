/*
 * FileNameStart finds where the last component begins, and ExtensionDot finds the dot of its
 * extension; the name, extension and parent helpers are built on these two. GetFolderOfPath,
 * GetFileTitle and GetFileExtension use rfind over the whole text instead, so a trailing "/" or a
 * dot in a folder name changes their answers.
 */
#include "app/core/files/PathText.h"

#include <sys/stat.h>

#include "app/core/files/OsPath.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

// Start of the last path component; a trailing separator belongs to the
// component before it ("/a/dir/" -> "dir/").
std::size_t FileNameStart(const std::wstring& path) {
  std::size_t end = path.size();
  if (end > 1 && path[end - 1] == L'/') --end;
  // The guard keeps end - 1 from wrapping on an empty path, which gives 0.
  const std::size_t slash = path.rfind(L'/', end == 0 ? 0 : end - 1);
  if (slash == std::wstring::npos) return 0;
  // "/" comes back as index 0, so its name is "/" itself.
  if (slash + 1 >= path.size()) return slash;  // the path is "/" itself
  return slash + 1;
}

// Position of the extension's dot in the last component, or npos. A blank
// or separator after a dot cancels it, as the shell's lookup does.
std::size_t ExtensionDot(const std::wstring& path) {
  std::size_t dot = std::wstring::npos;
  for (std::size_t i = FileNameStart(path); i < path.size(); ++i) {
    // A later dot sets it again: in "a b.c" the dot at index 3 counts. A leading dot counts too,
    // so ".bashrc" has the extension ".bashrc" and an empty stem.
    if (path[i] == L'/' || path[i] == L' ') dot = std::wstring::npos;
    else if (path[i] == L'.') dot = i;
  }
  return dot;
}

}  // namespace

std::wstring RemoveTrailingSlash(const std::wstring& path) {
  // Only one separator goes, and "/" becomes empty.
  if (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) return path.substr(0, path.size() - 1);
  return path;
}

void NormalizeFolderPath(std::wstring& path) {
  // An empty path stays empty instead of becoming the root.
  if (!path.empty() && path.back() != L'/') path += L'/';
}

bool PathExists(const std::wstring& path) {
  const auto os = ToOsPath(path);
  struct stat st{};
  // An empty converted path gives false without calling stat.
  return os && !os->empty() && ::stat(os->c_str(), &st) == 0;
}

// Up to and including 200 units pass.
bool WithinPathLimit(const std::wstring& path) { return tw::Utf16Length(path) <= kMaxPathUnits; }

std::wstring GetFileNameOf(const std::wstring& path, bool stripExtension) {
  // A trailing separator stays: "/a/dir/" -> "dir/".
  std::wstring name = path.substr(FileNameStart(path));
  if (stripExtension) {
    const std::size_t dot = ExtensionDot(name);
    if (dot != std::wstring::npos) name.resize(dot);
  }
  return name;
}

std::wstring GetExtensionOf(const std::wstring& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

std::wstring GetPathExtension(const std::wstring& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::wstring GetFileNameNoExt(const std::wstring& path) {
  const std::size_t start = FileNameStart(path);
  const std::size_t dot = ExtensionDot(path);
  // ExtensionDot scans from FileNameStart, so the dot is never before start.
  return dot == std::wstring::npos ? path.substr(start) : path.substr(start, dot - start);
}

std::wstring GetParentPath(const std::wstring& path) {
  const std::size_t start = FileNameStart(path);
  // Empty for a bare name, for "/" and for an empty path; "/a/b.txt" -> "/a/".
  if (start >= path.size() || start == 0) return {};
  return path.substr(0, start);
}

std::wstring GetFolderOf(const std::wstring& path) {
  if (path == L"/") return path;
  if (const auto os = ToOsPath(path)) {
    struct stat st{};
    // An existing folder is returned unchanged, with no "/" added.
    if (!os->empty() && ::stat(os->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
  }
  std::wstring folder = RemoveTrailingSlash(path);
  const std::size_t slash = folder.rfind(L'/');
  if (slash == std::wstring::npos) return {};
  // "/b.txt" has its slash at 0, so it keeps "/"; "/a/b.txt" -> "/a/".
  folder.resize(slash == 0 ? 1 : slash);
  NormalizeFolderPath(folder);
  return folder;
}

std::wstring AddBackslash(const std::wstring& text) { return text + L'/'; }

std::wstring GetFolderOfPath(const std::wstring& path, bool withSlash) {
  const std::size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return path;
  // "/a/b" -> "/a/" or "/a"; text with no separator comes back whole.
  return path.substr(0, withSlash ? slash + 1 : slash);
}

std::wstring GetFileTitle(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  // A name with no separator gives empty, even "file.txt".
  if (slash == std::wstring::npos) return {};
  std::wstring title = path.substr(slash + 1);
  if (const std::size_t dot = title.rfind(L'.'); dot != std::wstring::npos) title.resize(dot);
  return title;
}

std::wstring GetFileExtension(const std::wstring& path) {
  const std::size_t dot = path.rfind(L'.');
  // The dot may sit in a folder name: "/v1.2/readme" -> "2/readme".
  return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

}  // namespace tw::core
