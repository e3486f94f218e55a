/*
 * Formats a wide format text with typed arguments in the manner of Windows' wide printf.
 * FormatWideArgs walks the text and reads each directive's flags, width, precision and length
 * modifiers into a Spec. It hands the Spec with the next argument to FormatInteger, FormatFloat,
 * FormatString or FormatChar, which all finish through Pad. One cursor hands out the arguments in
 * order, '*' widths and precisions included. A missing argument or an unknown conversion stops the
 * walk and empties the result.
 */
#include "WideFormat.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwctype>
#include <system_error>

#include "TextCodec.h"

namespace tw {
namespace {

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  bool narrowString = false;  // "%S", "%hs", "%hS"
  wchar_t conv = 0;
};

// Widths and the digits a precision asks of a number stop here: a format
// text or argument cannot make the output grow without bound. A precision
// that only cuts a string is merely kept from overflowing.
constexpr int kMaxField = 65536;

// Appends a digit but sticks at limit instead of overflowing: with limit 65536, 6553 and '7' give
// 65536, since 6553 exceeds (65536 - 7) / 10 = 6552.
int AppendDigit(int value, wchar_t digit, int limit) {
  const int d = digit - L'0';
  return value > (limit - d) / 10 ? limit : value * 10 + d;
}

// Clamps before narrowing, so a huge 64-bit '*' argument cannot wrap into a small or negative int.
int Clamp(std::int64_t v, int limit) { return static_cast<int>(std::clamp<std::int64_t>(v, -limit, limit)); }

// Unsigned values above INT64_MAX wrap to negative, doubles drop their fraction, pointers give
// their address, and both string kinds read as 0.
std::int64_t AsSigned(const FormatArg& a) {
  if (auto v = std::get_if<std::int64_t>(&a)) return *v;
  if (auto v = std::get_if<std::uint64_t>(&a)) return static_cast<std::int64_t>(*v);
  if (auto v = std::get_if<double>(&a)) return static_cast<std::int64_t>(*v);
  if (auto v = std::get_if<const void*>(&a)) return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(*v));
  return 0;
}

std::uint64_t AsUnsigned(const FormatArg& a) { return static_cast<std::uint64_t>(AsSigned(a)); }

// Unsigned values convert directly, so those above INT64_MAX stay positive instead of wrapping
// through AsSigned.
double AsDouble(const FormatArg& a) {
  if (auto v = std::get_if<double>(&a)) return *v;
  if (auto v = std::get_if<std::uint64_t>(&a)) return static_cast<double>(*v);
  return static_cast<double>(AsSigned(a));
}

// Narrows an unsigned value to the width the length modifier names, as the
// C library does after default argument promotion.
std::uint64_t Truncate(std::uint64_t v, int bits) { return bits >= 64 ? v : (v & ((1ULL << bits) - 1)); }
// Keeps the low bits and sign-extends from the top kept bit by XOR and subtract: for 8 bits, 300
// keeps 0x2C = 44, while 0xFF gives 0x7F - 0x80 = -1.
std::int64_t TruncateSigned(std::int64_t v, int bits) {
  if (bits >= 64) return v;
  const std::uint64_t m = Truncate(static_cast<std::uint64_t>(v), bits);
  const std::uint64_t sign = 1ULL << (bits - 1);
  return static_cast<std::int64_t>((m ^ sign) - sign);
}

// Left justification wins over the zero flag. Zeros are used only for numeric bodies and go
// between prefix and digits, so width 6 with prefix "-" and body "42" gives "-00042"; in every
// other case spaces go before the prefix.
void Pad(std::wstring& out, const Spec& s, std::wstring_view prefix, std::wstring_view body, bool numeric) {
  const std::size_t len = prefix.size() + body.size();
  const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
  const std::size_t fill = width > len ? width - len : 0;
  if (s.left) {
    out += prefix;
    out += body;
    out.append(fill, L' ');
  } else if (s.zero && numeric) {
    out += prefix;
    out.append(fill, L'0');
    out += body;
  } else {
    out.append(fill, L' ');
    out += prefix;
    out += body;
  }
}

std::wstring Ascii(std::string_view s) { return std::wstring(s.begin(), s.end()); }

// Narrows to the modifier's width before splitting off the sign, so %hhd of 255 prints -1 and %u
// of -1 prints 4294967295.
void FormatInteger(std::wstring& out, Spec s, const FormatArg& arg, int bits) {
  const bool isSigned = s.conv == L'd' || s.conv == L'i';
  bool negative = false;
  std::uint64_t magnitude;
  if (isSigned) {
    const std::int64_t v = TruncateSigned(AsSigned(arg), bits);
    negative = v < 0;
    magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  } else {
    magnitude = Truncate(AsUnsigned(arg), bits);
  }
  int base = 10;
  if (s.conv == L'x' || s.conv == L'X') base = 16;
  if (s.conv == L'o') base = 8;
  char buf[72];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, base);
  std::string digits(buf, end);
  if (s.conv == L'X')
    for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A precision is a minimum digit count and cancels the zero flag; precision 0 with value 0
  // prints no digits, so "%.0d" of 0 gives only padding.
  if (s.precision >= 0) {
    const int precision = std::min(s.precision, kMaxField);
    s.zero = false;
    if (precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<std::size_t>(precision)) digits.insert(0, precision - digits.size(), '0');
  }
  std::wstring prefix;
  if (negative) prefix = L"-";
  else if (isSigned && s.plus) prefix = L"+";
  else if (isSigned && s.space) prefix = L" ";
  // The 0x or 0X prefix is added only for non-zero values; octal only needs its first digit to be
  // 0.
  if (s.alt && magnitude != 0) {
    if (s.conv == L'x') prefix += L"0x";
    if (s.conv == L'X') prefix += L"0X";
    if (s.conv == L'o' && digits.front() != '0') digits.insert(0, "0");
  }
  Pad(out, s, prefix, Ascii(digits), true);
}

// signbit catches -0.0 too, so it prints "-0.000000"; the rest formats the magnitude.
void FormatFloat(std::wstring& out, const Spec& s, double v) {
  std::wstring prefix;
  if (std::signbit(v)) {
    prefix = L"-";
    v = -v;
  } else if (s.plus) {
    prefix = L"+";
  } else if (s.space) {
    prefix = L" ";
  }
  if (std::isnan(v) || std::isinf(v)) {
    // Windows' CRT spells these "inf" and "nan" (upper case for the upper forms).
    std::wstring body = std::isnan(v) ? L"nan" : L"inf";
    if (std::iswupper(static_cast<wint_t>(s.conv)))
      for (wchar_t& c : body) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    Pad(out, s, prefix, body, false);
    return;
  }
  const int precision = s.precision >= 0 ? std::min(s.precision, kMaxField) : 6;
  std::chars_format fmt = std::chars_format::fixed;
  const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(s.conv)));
  if (lower == L'e') fmt = std::chars_format::scientific;
  if (lower == L'g') fmt = std::chars_format::general;
  // to_chars fails when the buffer is short, so the buffer doubles until the text fits, as a large
  // fixed-notation number with a high precision needs.
  std::string buf(512, '\0');
  std::to_chars_result r{};
  while (true) {
    r = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, lower == L'g' && precision == 0 ? 1 : precision);
    if (r.ec == std::errc()) break;
    buf.resize(buf.size() * 2);
  }
  std::string body(buf.data(), r.ptr);
  // The alternate form forces a decimal point, placed before any exponent: "%#.0e" of 5 gives
  // "5.e+00". %g output is left as to_chars writes it.
  if (s.alt && body.find('.') == std::string::npos && lower != L'g') {
    const auto e = body.find('e');
    body.insert(e == std::string::npos ? body.size() : e, ".");
  }
  if (std::iswupper(static_cast<wint_t>(s.conv)))
    for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Pad(out, s, prefix, Ascii(body), true);
}

// The argument's type decides the decoding. Wide views are copied and narrow ones go through
// Utf8ToWideLossy. A null pointer prints (null), and anything else prints as a number with the
// same flags and width but no precision.
void FormatString(std::wstring& out, const Spec& s, const FormatArg& arg) {
  std::wstring text;
  if (auto w = std::get_if<std::wstring_view>(&arg)) text.assign(w->begin(), w->end());
  else if (auto n = std::get_if<std::string_view>(&arg)) text = Utf8ToWideLossy(*n);
  else if (auto p = std::get_if<const void*>(&arg); p && *p == nullptr) text = L"(null)";
  else {
    // A number handed to %s: show it rather than read through it.
    Spec asNumber = s;
    asNumber.conv = std::holds_alternative<double>(arg) ? L'g' : L'd';
    asNumber.precision = -1;
    if (asNumber.conv == L'g') FormatFloat(text, asNumber, AsDouble(arg));
    else FormatInteger(text, asNumber, arg, 64);
  }
  (void)s.narrowString;  // the argument's own type decides how it is read
  // Precision cuts after decoding, counting wide characters rather than bytes.
  if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision)) text.resize(s.precision);
  Pad(out, s, L"", text, false);
}

// A string argument reads as 0 here and so yields one NUL character.
void FormatChar(std::wstring& out, const Spec& s, const FormatArg& arg) {
  std::wstring text(1, static_cast<wchar_t>(AsUnsigned(arg)));
  Pad(out, s, L"", text, false);
}

}  // namespace

std::wstring FormatWideArgs(std::wstring_view f, std::span<const FormatArg> args, bool* ok) {
  std::wstring out;
  std::size_t next = 0;
  bool good = true;
  // Running out of arguments marks the call bad; each caller then breaks out, so nothing more is
  // written.
  auto take = [&](const FormatArg*& a) {
    if (next >= args.size()) {
      good = false;
      return false;
    }
    a = &args[next++];
    return true;
  };
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] != L'%') {
      out += f[i++];
      continue;
    }
    ++i;
    if (i < f.size() && f[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    Spec s;
    for (; i < f.size(); ++i) {
      const wchar_t c = f[i];
      if (c == L'-') s.left = true;
      else if (c == L'+') s.plus = true;
      else if (c == L' ') s.space = true;
      else if (c == L'#') s.alt = true;
      else if (c == L'0') s.zero = true;
      else break;
    }
    const FormatArg* a = nullptr;
    if (i < f.size() && f[i] == L'*') {
      ++i;
      if (!take(a)) break;
      // A negative '*' width means left-justify with its magnitude: -5 gives width 5 and the '-'
      // flag.
      s.width = Clamp(AsSigned(*a), kMaxField);
      if (s.width < 0) {
        s.left = true;
        s.width = -s.width;
      }
    } else {
      while (i < f.size() && std::iswdigit(static_cast<wint_t>(f[i]))) s.width = AppendDigit(std::max(s.width, 0), f[i++], kMaxField);
    }
    if (i < f.size() && f[i] == L'.') {
      ++i;
      s.precision = 0;
      if (i < f.size() && f[i] == L'*') {
        ++i;
        if (!take(a)) break;
        s.precision = Clamp(AsSigned(*a), INT_MAX);
        if (s.precision < 0) s.precision = -1;
      } else {
        while (i < f.size() && std::iswdigit(static_cast<wint_t>(f[i]))) s.precision = AppendDigit(s.precision, f[i++], INT_MAX);
      }
    }
    int bits = 32;  // int, long and the Windows "I32" are 32 bits there
    // Modifiers may repeat and the last width wins; "I64" is tested before a lone 'I'. 'h' also
    // marks a narrow string, while 'l', 'w' and 'L' change nothing, since each argument carries
    // its own type.
    for (bool more = true; more && i < f.size();) {
      const std::wstring_view rest = f.substr(i);
      if (rest.starts_with(L"I64")) { bits = 64; i += 3; }
      else if (rest.starts_with(L"I32")) { bits = 32; i += 3; }
      else if (rest.starts_with(L"ll")) { bits = 64; i += 2; }
      else if (rest.starts_with(L"hh")) { bits = 8; i += 2; }
      else if (f[i] == L'I' || f[i] == L'z' || f[i] == L'j' || f[i] == L't') { bits = 64; ++i; }
      else if (f[i] == L'h') { bits = 16; s.narrowString = true; ++i; }
      else if (f[i] == L'l' || f[i] == L'w' || f[i] == L'L') { ++i; }
      else more = false;
    }
    if (i >= f.size()) {
      good = false;
      break;
    }
    s.conv = f[i++];
    switch (s.conv) {
      case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
        if (!take(a)) break;
        FormatInteger(out, s, *a, bits);
        break;
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G':
        if (!take(a)) break;
        FormatFloat(out, s, AsDouble(*a));
        break;
      case L's': case L'S':
        if (!take(a)) break;
        FormatString(out, s, *a);
        break;
      case L'c': case L'C':
        if (!take(a)) break;
        FormatChar(out, s, *a);
        break;
      // Prints the address as 16 upper-case hex digits: 0x1F0 prints 00000000000001F0.
      case L'p': {
        if (!take(a)) break;
        Spec p = s;
        p.conv = L'X';
        p.precision = 16;
        FormatInteger(out, p, *a, 64);
        break;
      }
      default:
        good = false;
    }
    if (!good) break;
  }
  // On failure the partial text is dropped, so callers get either the whole result or an empty
  // one.
  if (ok) *ok = good;
  if (!good) return {};
  return out;
}

}  // namespace tw
