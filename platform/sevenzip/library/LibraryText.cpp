/*
 * Converts between the library's UTF-16 units held in wchar_t and whole code points, one unit at a
 * time, reserving room for an output as long as the input.
 */
#include "platform/sevenzip/library/LibraryText.h"

#include <cstdint>

namespace tw::sevenzip {

namespace {
bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

std::wstring FromLibraryText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // High surrogate D83D and low DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the
      // low unit is consumed as well.
      out.push_back(static_cast<wchar_t>(0x10000 + ((static_cast<unsigned>(c) - 0xD800) << 10) +
                                         (static_cast<unsigned>(text[i + 1]) - 0xDC00)));
      ++i;
    } else if (IsHigh(c) || IsLow(c)) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::wstring ToLibraryText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    // U+1F600 splits into D83D and DE00; values up to FFFF, lone surrogates among them, and any
    // above 10FFFF pass through unchanged.
    if (code > 0xFFFF && code <= 0x10FFFF) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tw::sevenzip
