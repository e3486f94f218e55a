#pragma once
// The library keeps its strings as UTF-16 inside 32-bit wchar_t: a character
// outside the Basic Multilingual Plane travels as two surrogate units. Every
// string that crosses to or from the library goes through this pair.
#include <string>
#include <string_view>

namespace tw::sevenzip {

// Joins surrogate pairs; a lone surrogate becomes U+FFFD.
std::wstring FromLibraryText(std::wstring_view text);
// Splits characters above U+FFFF into surrogate pairs.
std::wstring ToLibraryText(std::wstring_view text);

}  // namespace tw::sevenzip
