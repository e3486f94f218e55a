/*
 * Parses a leading decimal integer from wide text: it skips space and \t to \r, takes one sign,
 * and stops at the first non-digit. WToI clamps the 64-bit result to int.
 */
#include "NumberParse.h"

#include <climits>
#include <cwctype>

namespace tw {

long long WToI64(std::wstring_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || (s[i] >= L'\t' && s[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  unsigned long long magnitude = 0;
  // The negative limit is 2^63, one past LLONG_MAX, taken unsigned so "-9223372036854775808"
  // parses exactly.
  const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
  bool overflow = false;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    const unsigned digit = static_cast<unsigned>(s[i] - L'0');
    // Past the limit the remaining digits are still consumed, and the result saturates.
    if (magnitude > (limit - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
  return negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
}

int WToI(std::wstring_view s) {
  const long long v = WToI64(s);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace tw
