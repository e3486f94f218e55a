#pragma once
// Integer parsing with the C runtime's _wtoi rules: leading white space, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0; values beyond the int range are clamped to it.
#include <string_view>

namespace tw {

int WToI(std::wstring_view text);
long long WToI64(std::wstring_view text);

}  // namespace tw
