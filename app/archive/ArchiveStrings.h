#pragma once
// String helpers of the archive listing.
#include <string>
#include <vector>

#include "app/core/text/TextUtil.h"

namespace tw::archive {

// The pieces between delimiters, the last piece included.
inline std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& delimiter) {
  return SplitByDelimiter(text, delimiter);
}
// Replaces every occurrence of from (not empty) by to.
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to);
bool EndsWith(const std::wstring& text, const std::wstring& tail);
// ASCII letters lower-cased, everything else as it is.
std::wstring AsciiLower(std::wstring text);
// The file name part of a path ("/" or "\" separated) without its last extension.
std::wstring FileNameWithoutLastExtension(const std::wstring& path);

}  // namespace tw::archive
