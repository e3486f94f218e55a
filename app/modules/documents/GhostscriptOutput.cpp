/*
 * Parses interpreter output lines without regard to case. Each function lower-cases its line
 * (ASCII letters only) and then looks for fixed words; ParseTotalPages and ParsePageNumber hand
 * the text after their word to AtoiPrefix.
 */
#include "GhostscriptOutput.h"

#include <climits>
#include <string>

namespace tw::modules::documents {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

int AtoiPrefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is held at INT_MAX+1 while digits are added, so that a long digit string cannot
    // overflow; "-2147483648" then gives INT_MIN, and "99999999999" gives INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::optional<int> ParseTotalPages(std::string_view text) {
  const std::string lower = Lower(text);
  const std::size_t p = lower.find("through");
  if (p == std::string::npos) return std::nullopt;
  // 7 is the length of "through": "processing pages 1 through 12." gives " 12", which reads as 12.
  // Without a "." the rest of the line is read.
  const std::size_t from = p + 7;
  const std::size_t dot = lower.find('.', from);
  return AtoiPrefix(std::string_view(lower).substr(from, dot == std::string::npos ? std::string::npos : dot - from));
}

std::optional<int> ParsePageNumber(std::string_view text) {
  const std::string lower = Lower(text);
  if (!lower.starts_with("page")) return std::nullopt;
  // The character after "page" is skipped: "Page 7" gives 7, while "page7" and "page" give 0.
  if (lower.size() <= 5) return AtoiPrefix({});
  const std::size_t nl = lower.find('\n', 5);
  return AtoiPrefix(std::string_view(lower).substr(5, nl == std::string::npos ? std::string::npos : nl - 5));
}

bool ReportsPageError(std::string_view text) {
  const std::string lower = Lower(text);
  for (const char* sign : {"page drawing error", "couldn't get page info", "page not found"})
    if (lower.find(sign) != std::string::npos) return true;
  return false;
}

bool ReportsWriteFailure(std::string_view text) {
  const std::string lower = Lower(text);
  // Both words must appear somewhere in the line, in either order.
  return lower.find("ioerror") != std::string::npos && lower.find("device") != std::string::npos;
}

}  // namespace tw::modules::documents
