/*
 * Provides ASCII-only case folding for the case-insensitive comparison and ordering used for map
 * keys. It also trims blanks, splits comma lists and converts to and from UTF-8 through TextCodec.
 */
#include "platform/ui/text/UiText.h"

#include "platform/base/TextCodec.h"

namespace tw::ui {
namespace {
// Only A-Z are folded; every other character compares as it is.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
}  // namespace

bool IEquals(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ILess(std::wstring_view a, std::wstring_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t x = LowerAscii(a[i]);
    wchar_t y = LowerAscii(b[i]);
    if (x != y) return x < y;
  }
  // A prefix sorts first, so "ab" comes before "ABC". This order treats as equal exactly the pairs
  // IEquals accepts, so maps using ILessCmp find keys the way IEquals would.
  return a.size() < b.size();
}

std::wstring ToLowerAscii(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) c = LowerAscii(c);
  return out;
}

std::wstring_view TrimView(std::wstring_view text) {
  const std::wstring_view blanks = L" \t\r\n";
  size_t b = text.find_first_not_of(blanks);
  // Text made only of blanks gives an empty view.
  if (b == std::wstring_view::npos) return {};
  size_t e = text.find_last_not_of(blanks);
  return text.substr(b, e - b + 1);
}

std::vector<std::wstring> SplitList(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> out;
  if (TrimView(text).empty()) return out;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(separator, start);
    // Empty pieces are kept: "a,,b" gives "a", "", "b", and "a," gives "a", "". Blank text gives
    // no pieces at all.
    out.emplace_back(TrimView(text.substr(start, pos == std::wstring_view::npos ? std::wstring_view::npos : pos - start)));
    if (pos == std::wstring_view::npos) break;
    start = pos + 1;
  }
  return out;
}

std::wstring Widen(std::string_view utf8) { return tw::Utf8ToWideLossy(utf8); }
std::string Narrow(std::wstring_view wide) { return tw::WideToUtf8Lossy(wide); }

}  // namespace tw::ui
