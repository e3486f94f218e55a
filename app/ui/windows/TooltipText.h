#pragma once
// Line breaking of element tooltips.
#include <string>

namespace tw::ui {

// A text without line feeds that is longer than `width` characters gets a
// line feed inserted at offset width, 2 x width, ... of the growing text
// ((length - width - 1) / width + 1 of them), so lines hold width, then
// width - 1 characters. Offsets count code points and never fall inside a
// character sequence (a base with its combining marks, or a sequence joined
// by zero-width joiners): such a break moves behind the sequence.
std::wstring WrapTooltipText(const std::wstring& text, size_t width = 40);

}  // namespace tw::ui
