#pragma once
// Splitting a text at a delimiter and joining pieces with one.
#include <string>
#include <vector>

// The pieces between delimiters, empty ones kept; an empty delimiter gives
// the whole text as one piece.
std::vector<std::wstring> SplitByDelimiter(const std::wstring& text, const std::wstring& delimiter);
std::wstring JoinByDelimiter(const std::vector<std::wstring>& items, const std::wstring& delimiter);
