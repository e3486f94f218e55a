/*
 * Small wide-string helpers; case folding covers ASCII only, and the extension split uses the last
 * dot.
 */
#include "app/archive/ArchiveStrings.h"

namespace tw::archive {

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return text;
  // The search resumes after the inserted text, so ReplaceAll("aaa", "a", "aa") gives "aaaaaa"
  // instead of looping.
  for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

std::wstring FileNameWithoutLastExtension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // Example: "/d/x.tar.gz" gives "x.tar"; ".profile" gives the empty string.
  const std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace tw::archive
