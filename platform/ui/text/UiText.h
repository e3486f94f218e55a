#pragma once
// Small text helpers of the toolkit: attribute names and resource names are
// compared without case (ASCII), lists in attributes are comma separated.
#include <string>
#include <string_view>
#include <vector>

namespace tw::ui {

bool IEquals(std::wstring_view a, std::wstring_view b);
bool ILess(std::wstring_view a, std::wstring_view b);
std::wstring ToLowerAscii(std::wstring_view text);
std::wstring_view TrimView(std::wstring_view text);
std::vector<std::wstring> SplitList(std::wstring_view text, wchar_t separator = L',');
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Comparator for maps keyed without case.
struct ILessCmp {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const { return ILess(a, b); }
};

}  // namespace tw::ui
