/*
 * Inserts line feeds into long single-line tooltip texts. Each break is moved past combining
 * marks, zero-width characters, the character after a zero-width joiner, and the other code points
 * InsideSequence lists.
 */
#include "app/ui/windows/TooltipText.h"

#include <glib.h>

namespace tw::ui {

namespace {

constexpr wchar_t kZeroWidthJoiner = 0x200D;

// Does a break before `pos` split a character sequence?
bool InsideSequence(const std::wstring& text, size_t pos) {
  // The first and end positions are never inside a sequence, which also ends the caller's forward
  // scan.
  if (pos == 0 || pos >= text.size()) return false;
  auto c = static_cast<gunichar>(text[pos]);
  return g_unichar_ismark(c) || g_unichar_iszerowidth(c) || (c >= 0xFE00 && c <= 0xFE0F) ||
         text[pos - 1] == kZeroWidthJoiner || (c >= 0x1F3FB && c <= 0x1F3FF);
}

}  // namespace

std::wstring WrapTooltipText(const std::wstring& text, size_t width) {
  if (width == 0 || text.find(L'\n') != std::wstring::npos || text.size() <= width) return text;
  // At width 40, a 100-character text gets (100 - 40 - 1) / 40 + 1 = 2 breaks, at 40 and at 80 of
  // the grown text, giving lines of 40, 39 and 21.
  size_t count = (text.size() - width - 1) / width + 1;
  std::wstring out = text;
  size_t offset = width;
  for (size_t i = 0; i < count && offset < out.size(); ++i) {
    size_t pos = offset;
    while (InsideSequence(out, pos)) ++pos;
    // A sequence that runs to the end of the text leaves it unbroken there.
    if (pos >= out.size()) break;
    out.insert(pos, 1, L'\n');
    // The next break counts from the inserted line feed, so later lines hold width - 1 characters
    // unless a sequence shifts them.
    offset = pos + width;
  }
  return out;
}

}  // namespace tw::ui
