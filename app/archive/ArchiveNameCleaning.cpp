/*
 * Cleans archive item paths for the extract job. A character pass turns backslashes into "/" and
 * forbidden characters into "_". A word-boundary scan finds reserved device names, and only the
 * file name part gets a "_" prefix when it holds one. Landing paths come from the safe writer's
 * own normalisation, joined back into a wide string.
 */
#include "app/archive/ArchiveNameCleaning.h"

#include "app/core/text/TextUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/SafeWriter.h"

using namespace tw::core;

namespace tw::archive {

namespace {

// ASCII only, so any other letter counts as a boundary.
bool IsWordChar(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Whether "\b(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])\b" (case-sensitive) occurs
// anywhere in the text.
bool HasReservedName(const std::wstring& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A match must start at a boundary: in "MyCON" the "C" follows "y" and is skipped.
    if (i > 0 && IsWordChar(text[i - 1])) continue;
    const std::wstring_view rest(text.data() + i, text.size() - i);
    std::size_t length = 0;
    for (std::wstring_view name : {L"CON", L"PRN", L"AUX", L"NUL"})
      if (rest.substr(0, 3) == name) length = 3;
    if (!length && rest.size() >= 4 && (rest.substr(0, 3) == L"COM" || rest.substr(0, 3) == L"LPT") &&
        rest[3] >= L'1' && rest[3] <= L'9')
      length = 4;
    // It must also end at one: "CON.txt" matches, while "CONFIG" and "COM0" do not.
    if (length && (i + length == text.size() || !IsWordChar(text[i + length]))) return true;
  }
  return false;
}

}  // namespace

std::wstring ReplaceInvalidPathChars(std::wstring path) {
  for (wchar_t& c : path) {
    // Example: "a\b:c" becomes "a/b_c".
    if (c == L'\\')
      c = L'/';
    else if (c < 32 || c == L'"' || c == L'*' || c == L':' || c == L'<' || c == L'>' || c == L'?' || c == L'|')
      c = L'_';
  }
  return path;
}

std::wstring FixReservedFileName(const std::wstring& path, std::wstring& fileName) {
  std::wstring p = ReplaceInvalidPathChars(path);
  const std::size_t slash = p.rfind(L'/');
  if (slash == std::wstring::npos) {
    // A name without "/" is checked whole and not trimmed.
    if (HasReservedName(p)) p.insert(0, L"_");
    fileName = p;
    return p;
  }
  // Only the last piece is checked: "CON/x" stays as it is, while "dir/CON.txt" becomes
  // "dir/_CON.txt".
  std::wstring name = TrimBlanks(p.substr(slash + 1));
  if (HasReservedName(name)) {
    name.insert(0, L"_");
    p = p.substr(0, slash + 1) + name;
  }
  fileName = name;
  return p;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  return path.substr(dot + 1);
}

std::wstring LandingPath(const std::wstring& itemPath, bool* outside) {
  std::wstring path;
  for (const std::string& piece : tw::sevenzip::SafeWriter::NormalizePath(itemPath, outside)) {
    if (!path.empty()) path += L'/';
    path += tw::Utf8ToWideLossy(piece);
  }
  return path;
}

}  // namespace tw::archive
