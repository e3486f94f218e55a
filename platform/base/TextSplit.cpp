/*
 * Splits a text at a delimiter and joins pieces with one; with a non-empty delimiter, joining the
 * split pieces with the same delimiter gives back the text.
 */
#include "platform/base/TextSplit.h"

std::vector<std::wstring> SplitByDelimiter(const std::wstring& text, const std::wstring& delimiter) {
  std::vector<std::wstring> pieces;
  if (delimiter.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  // Matches never overlap, and a trailing delimiter leaves an empty last piece: "a,b," split at
  // "," gives "a", "b" and "".
  for (std::size_t hit; (hit = text.find(delimiter, start)) != std::wstring::npos; start = hit + delimiter.size())
    pieces.push_back(text.substr(start, hit - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

std::wstring JoinByDelimiter(const std::vector<std::wstring>& items, const std::wstring& delimiter) {
  std::wstring out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += delimiter;
    out += items[i];
  }
  return out;
}
