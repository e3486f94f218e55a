/*
 * Turns attribute text into booleans, integers, floats, colours, lengths and four-sided length
 * lists. Each parser trims the text first and answers nullopt rather than a partial value;
 * ParseBool alone cannot fail. ParseColorLiteral reads its rgb() components with ParseInt, so
 * hexadecimal components such as 0xff are accepted there too. ParseDimRect runs ParseDim on each
 * list part.
 */
#include "platform/ui/layout/ValueParse.h"

#include <cwchar>

#include "platform/ui/text/UiText.h"

namespace tw::ui {

// Empty or whitespace-only text counts as true, because only "0" and "false" are refused.
bool ParseBool(std::wstring_view text) {
  auto t = TrimView(text);
  return !(t == L"0" || IEquals(t, L"false"));
}

std::optional<int> ParseInt(std::wstring_view text) {
  auto t = TrimView(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  size_t i = 0;
  if (t[0] == L'-' || t[0] == L'+') {
    negative = t[0] == L'-';
    i = 1;
  }
  int base = 10;
  // "0x" alone switches to base 16 and leaves i at the end, so the check below refuses it.
  if (t.size() > i + 1 && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return std::nullopt;
  long long value = 0;
  for (; i < t.size(); ++i) {
    wchar_t c = t[i];
    int digit;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    else if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    else if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    else return std::nullopt;
    value = value * base + digit;
    // The cap lets "4294967295" and "0xFFFFFFFF" through, refuses anything larger, and keeps the
    // long long from overflowing.
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  if (negative) value = -value;
  // Hexadecimal values such as 0xFFFFFFFF are bit patterns.
  return static_cast<int>(static_cast<unsigned int>(value & 0xFFFFFFFFLL));
}

std::optional<float> ParseFloat(std::wstring_view text) {
  auto t = std::wstring(TrimView(text));
  if (t.empty()) return std::nullopt;
  wchar_t* end = nullptr;
  float v = std::wcstof(t.c_str(), &end);
  // wcstof must use the whole trimmed string, so "12dp" is refused here; this is why ParseDim
  // strips the unit first.
  if (end == t.c_str() || *end != L'\0') return std::nullopt;
  return v;
}

namespace {
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> ParseColorLiteral(std::wstring_view text) {
  auto t = TrimView(text);
  if (t.empty()) return std::nullopt;
  if (t[0] == L'#') {
    auto hex = t.substr(1);
    std::vector<int> d;
    for (wchar_t c : hex) {
      int v = HexDigit(c);
      if (v < 0) return std::nullopt;
      d.push_back(v);
    }
    // #RGB repeats each digit, so #f80 gives 15*17=255, 8*17=136, 0*17=0, opaque.
    if (d.size() == 3) {
      return Color{static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17), static_cast<uint8_t>(d[2] * 17), 255};
    }
    // The eight-digit form puts alpha last, so #ff000080 is red at alpha 128.
    if (d.size() == 6 || d.size() == 8) {
      Color c{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
              static_cast<uint8_t>(d[4] * 16 + d[5]), 255};
      if (d.size() == 8) c.a = static_cast<uint8_t>(d[6] * 16 + d[7]);
      return c;
    }
    return std::nullopt;
  }
  bool rgba = false;
  std::wstring_view inner;
  // The prefix is matched without case, and the closing parenthesis is required. inner is the text
  // between them, so "rgb(1,2,3)" gives "1,2,3".
  if (t.size() > 5 && IEquals(t.substr(0, 5), L"rgba(") && t.back() == L')') {
    rgba = true;
    inner = t.substr(5, t.size() - 6);
  } else if (t.size() > 4 && IEquals(t.substr(0, 4), L"rgb(") && t.back() == L')') {
    inner = t.substr(4, t.size() - 5);
  } else {
    return std::nullopt;
  }
  auto parts = SplitList(inner);
  // rgb keeps alpha 255 from the array below. Alpha in rgba is an integer from 0 to 255, not a
  // fraction.
  if (parts.size() != (rgba ? 4u : 3u)) return std::nullopt;
  uint8_t v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < parts.size(); ++i) {
    auto n = ParseInt(parts[i]);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    v[i] = static_cast<uint8_t>(*n);
  }
  return Color{v[0], v[1], v[2], v[3]};
}

std::optional<Dim> ParseDim(std::wstring_view text) {
  auto t = TrimView(text);
  if (t.empty()) return std::nullopt;
  struct UnitName {
    const wchar_t* suffix;
    Unit unit;
  };
  // A suffix is taken only when text remains before it, so "dp" alone keeps DefaultUnit() and then
  // fails in ParseFloat. "12 dp" works, because ParseFloat trims the leftover space.
  static const UnitName kUnits[] = {{L"dip", Unit::Dip}, {L"dp", Unit::Dp}, {L"px", Unit::Px}, {L"sp", Unit::Sp}};
  Unit unit = DefaultUnit();
  for (const auto& u : kUnits) {
    std::wstring_view s(u.suffix);
    if (t.size() > s.size() && IEquals(t.substr(t.size() - s.size()), s)) {
      unit = u.unit;
      t = t.substr(0, t.size() - s.size());
      break;
    }
  }
  auto v = ParseFloat(t);
  if (!v) return std::nullopt;
  return Dim{*v, unit};
}

std::optional<std::vector<Dim>> ParseDimRect(std::wstring_view text) {
  auto parts = SplitList(text);
  std::vector<Dim> dims;
  for (const auto& p : parts) {
    auto d = ParseDim(p);
    if (!d) return std::nullopt;
    dims.push_back(*d);
  }
  // Zero, three, or more than four values are refused; two values repeat, so "4,8" becomes
  // 4,8,4,8.
  switch (dims.size()) {
    case 1: return std::vector<Dim>{dims[0], dims[0], dims[0], dims[0]};
    case 2: return std::vector<Dim>{dims[0], dims[1], dims[0], dims[1]};
    case 4: return dims;
    default: return std::nullopt;
  }
}

}  // namespace tw::ui
