/*
 * Splits the decoded text into lines, each with its own ending, so Serialize can join untouched
 * lines back unchanged. A section runs from its "[name]" header to the next header; a key is the
 * trimmed text before a line's first "=". Names compare case-insensitively, unit by unit, in a
 * C.UTF-8 (or C) locale. The encoding that Parse detects is reused by Serialize.
 */
#include "app/core/settings/CIniDocument.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

// Only space and tab are trimmed; other whitespace stays part of names and values.
constexpr std::wstring_view kBlanks = L" \t";

std::wstring_view Trim(std::wstring_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

locale_t FoldLocale() {
  static const locale_t loc = [] {
    // Created once and never freed. towlower_l takes the locale explicitly, so folding does not
    // depend on the global locale.
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  const locale_t loc = FoldLocale();
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Identical units skip the case lookup; folding works per unit, so surrogate halves only match
    // exactly.
    if (a[i] == b[i]) continue;
    if (::towlower_l(static_cast<wint_t>(a[i]), loc) != ::towlower_l(static_cast<wint_t>(b[i]), loc)) return false;
  }
  return true;
}

// The name of a "[name]" line, or nullopt when the line is no section header.
std::optional<std::wstring_view> SectionName(std::wstring_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != L'[') return std::nullopt;
  // The last "]" closes the name, and text after it is ignored: "[a]b] x" gives "a]b".
  const std::size_t close = line.rfind(L']');
  if (close == std::wstring_view::npos || close == 0) return std::nullopt;
  // For example, "[ Main ]" gives "Main".
  return Trim(line.substr(1, close - 1));
}

std::wstring_view KeyName(std::wstring_view line) {
  const std::size_t eq = line.find(L'=');
  // A line without "=" is taken whole as a key name, so a line "flag" matches key flag.
  return Trim(eq == std::wstring_view::npos ? line : line.substr(0, eq));
}

bool HasLineBreak(std::wstring_view text) { return text.find_first_of(L"\r\n") != std::wstring_view::npos; }

}  // namespace

bool CIniDocument::Parse(std::string_view bytes) {
  lines.clear();
  utf8Bom = false;
  std::wstring text;
  // Empty input chooses UTF-16, so a file that starts empty gets the FF FE mark on its first
  // write.
  if (bytes.empty() || (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')) {
    utf16 = true;
    auto decoded = tw::Utf16LeToWide(bytes.substr(bytes.empty() ? 0 : 2));
    if (!decoded) return false;
    text = std::move(*decoded);
  } else {
    utf16 = false;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      // Remembered, so Serialize writes the mark back only when the file had one.
      utf8Bom = true;
      bytes.remove_prefix(3);
    }
    auto decoded = tw::Utf8ToWideStrict(bytes);
    if (!decoded) return false;
    text = std::move(*decoded);
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t brk = text.find_first_of(L"\r\n", pos);
    if (brk == std::wstring::npos) {
      lines.push_back({text.substr(pos), L""});
      break;
    }
    // "\r\n" is one ending; a lone "\r" or "\n" is one each. For example, "a\r\rb" gives "a"+"\r",
    // ""+"\r", "b"+"". A final ending adds no empty line, because the loop stops when pos reaches
    // the end.
    const std::size_t endLen = (text[brk] == L'\r' && brk + 1 < text.size() && text[brk + 1] == L'\n') ? 2 : 1;
    lines.push_back({text.substr(pos, brk - pos), text.substr(brk, endLen)});
    pos = brk + endLen;
  }
  return true;
}

std::optional<CIniDocument::Range> CIniDocument::FindSection(std::wstring_view section) const {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    // Only the first header with the name is used; a later section with the same name is never
    // searched.
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return Range{i, i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> CIniDocument::FindKey(const Range& range, std::wstring_view key) const {
  for (std::size_t i = range.begin; i < range.end; ++i) {
    // Blank lines are skipped. Lines starting with ";" get no special handling, so ";x=1" has the
    // key ";x".
    if (Trim(lines[i].text).empty()) continue;
    if (SameName(KeyName(lines[i].text), key)) return i;
  }
  return std::nullopt;
}

std::optional<std::wstring> CIniDocument::Get(std::wstring_view section, std::wstring_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto at = FindKey(*range, key);
  if (!at) return std::nullopt;
  const std::wstring_view line = lines[*at].text;
  const std::size_t eq = line.find(L'=');
  // A key line without "=" reads as an empty value.
  if (eq == std::wstring_view::npos) return std::wstring();
  std::wstring_view value = Trim(line.substr(eq + 1));
  // One pair of matching quotes is removed after trimming: "  'a b' " gives a b. A lone quote
  // character stays.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::wstring(value);
}

bool CIniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring_view cleanSection = Trim(section);
  const std::wstring_view cleanKey = Trim(key);
  // The checks for breaks, "]" and "=" look at the untrimmed section and key, so such a character
  // anywhere refuses the write.
  if (cleanSection.empty() || cleanKey.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || section.find(L']') != std::wstring_view::npos || key.find(L'=') != std::wstring_view::npos ||
      cleanKey.front() == L'[')
    return false;
  if (const auto range = FindSection(cleanSection)) {
    if (const auto at = FindKey(*range, cleanKey)) {
      // Keeps the existing key's spelling and case and its line ending; blanks around "=" and the
      // old value are dropped.
      lines[*at].text = std::wstring(KeyName(lines[*at].text)) + L"=" + std::wstring(value);
      return true;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    std::size_t insert = range->begin;
    for (std::size_t i = range->begin; i < range->end; ++i)
      if (!Trim(lines[i].text).empty()) insert = i + 1;
    // An unterminated line before the insertion gets CR LF, so the new line does not run on from
    // it.
    if (lines[insert - 1].ending.empty()) lines[insert - 1].ending = L"\r\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert),
                 Line{std::wstring(cleanKey) + L"=" + std::wstring(value), L"\r\n"});
    return true;
  }
  // The same applies before appending a new section at the end of the file.
  if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = L"\r\n";
  lines.push_back({L"[" + std::wstring(cleanSection) + L"]", L"\r\n"});
  lines.push_back({std::wstring(cleanKey) + L"=" + std::wstring(value), L"\r\n"});
  return true;
}

std::optional<std::string> CIniDocument::Serialize() const {
  std::wstring text;
  for (const Line& line : lines) text += line.text + line.ending;
  if (utf16) {
    auto bytes = tw::WideToUtf16Le(text);
    if (!bytes) return std::nullopt;
    return std::string("\xFF\xFE", 2) + *bytes;
  }
  auto bytes = tw::WideToUtf8Strict(text);
  if (!bytes) return std::nullopt;
  // UTF-8 files keep or omit the mark as Parse found it.
  return utf8Bom ? "\xEF\xBB\xBF" + *bytes : *bytes;
}

}  // namespace tw::core
