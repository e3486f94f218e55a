/*
 * Builds the name-conflict dialog's view of a file from the file system, and shortens a path to a
 * pixel width by measuring its prefixes with the given width function.
 */
#include "app/archive/dialogs/ask/ConflictFileInfo.h"

#include "app/core/files/CFileInfo.h"
#include "app/core/files/PathText.h"
#include "platform/base/WideFormat.h"

using namespace tw::core;

namespace tw::archive {

ConflictFileInfo ConflictFileInfo::ForFile(const std::wstring& path) {
  ConflictFileInfo info;
  info.path = path;
  CFileInfo file;
  // An unreadable file leaves the name, size and time empty.
  if (!file.Load(path)) return info;
  info.name = GetFileNameOf(path, false);
  info.size = file.GetSizeText();
  const LocalSystemTime t = file.GetWriteTime();
  // %hu with no padding yields unpadded fields: 9:05:01 is written as 9:5:1.
  info.time = tw::FormatWide(L"%hu-%hu-%hu %hu:%hu:%hu", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return info;
}

std::wstring FitPathText(const std::wstring& path, int limit, const std::function<int(const std::wstring&)>& width) {
  // The whole path must stay strictly below the limit, while a shortened one may equal it.
  if (width(path) < limit) return path;
  // Grows the prefix while it stays below the limit (one measure per character).
  std::size_t fits = 0;
  while (fits < path.size() && width(path.substr(0, fits + 1)) < limit) ++fits;
  if (fits == path.size()) return path;
  // The ellipsis adds width, so the prefix shrinks until the prefix plus "..." fits.
  for (std::size_t n = fits; n > 0; --n) {
    std::wstring shown = path.substr(0, n) + L"...";
    if (width(shown) <= limit) return shown;
  }
  // When even one character plus "..." is too wide, only the ellipsis remains.
  return L"...";
}

}  // namespace tw::archive
