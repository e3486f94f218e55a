/*
 * Wraps the platform codecs so that every narrow-to-wide conversion first cuts the input at its
 * first NUL, and the ANSI and OEM forms go through UTF-8. The URL helpers chain: NormalizeUrl
 * decodes, reinterprets bytes that are not UTF-8, and re-encodes with URL punctuation kept. The
 * rest are self-contained trimming, label, random-text and theme helpers.
 */
#include "app/core/text/TextUtil.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/base/Base64.h"
#include "platform/base/RandomSource.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

// Rebuilding from c_str drops everything from the first NUL on, so "ab\0cd" becomes "ab".
std::string UpToNul(const std::string& s) { return std::string(s.c_str()); }

// The system conversions run without the "invalid characters" flag, so they
// replace what they cannot convert instead of failing.
std::wstring Utf8UpToNul(const std::string& s) { return tw::Utf8ToWideLossy(UpToNul(s)); }

std::string WideToUtf8OrEmpty(const std::wstring& w) { return tw::WideToUtf8Lossy(w); }

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Only meaningful after IsHex has accepted c; 'F' and 'f' both give 15.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_';
}

// The c != 0 test is needed because strchr also finds the string's terminating NUL.
bool IsUrlPunctuation(unsigned char c) { return std::strchr("&/:=?", c) != nullptr && c != 0; }

bool IsDecoderKept(unsigned char c) {
  return std::isalnum(c) || (c != 0 && std::strchr("!$&'()*,-./:;=?@_", c) != nullptr);
}

// Built once, on the first call, and shared by every later caller.
const std::wstring& ThemeName() {
  static const std::wstring name = L"default";
  return name;
}

}  // namespace

std::wstring Utf8ToWideA(const std::string& utf8) { return Utf8UpToNul(utf8); }
std::wstring Utf8ToWide(const std::string& utf8) { return Utf8UpToNul(utf8); }
std::string WideToUtf8(const std::wstring& wide) { return WideToUtf8OrEmpty(wide); }
std::string WideToOem(const std::wstring& wide) { return WideToUtf8OrEmpty(wide); }

// result is cleared first, so it is empty whenever false is returned, which happens for an empty
// text or one that starts with NUL.
bool Utf8ToWideString(const std::string& utf8, std::wstring& result) {
  result.clear();
  const std::string text = UpToNul(utf8);
  if (text.empty()) return false;
  result = tw::Utf8ToWideLossy(text);
  return true;
}

std::wstring AnsiToWide(const std::string& ansi) { return Utf8UpToNul(ansi); }
std::string WideToUtf8String(const std::wstring& wide) { return WideToUtf8OrEmpty(wide); }
std::string WideToOemString(const std::wstring& wide) { return WideToUtf8OrEmpty(wide); }

std::string AnsiToUtf8(const std::string& ansi) { return WideToUtf8OrEmpty(AnsiToWide(ansi)); }

std::wstring ExceptionText(const std::exception& e) { return tw::Utf8ToWideLossy(e.what()); }

// Any failing step yields an empty text; five decoded bytes are cut to four and so give two UTF-16
// characters.
std::wstring Base64ToWide(const std::wstring& base64) {
  auto narrow = tw::WideToUtf8Strict(base64);
  if (!narrow) return {};
  auto bytes = tw::Base64Decode(*narrow);
  if (!bytes) return {};
  if (bytes->size() % 2) bytes->pop_back();
  auto w = tw::Utf16LeToWide(*bytes);
  return w ? *w : std::wstring();
}

// Milliseconds come from the microsecond field divided by 1000, and the formatted text is cut to
// at most 259 characters.
std::wstring FormatLocalTime(std::wstring_view format) {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::tm local{};
  ::localtime_r(&tv.tv_sec, &local);
  std::wstring text = FormatWString(format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                    local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
  if (text.size() > 259) text.resize(259);
  return text;
}

// chars is a set, not a sequence; a text made only of those characters gives an empty result.
std::wstring TrimChars(const std::wstring& text, const std::wstring& chars) {
  const auto first = text.find_first_not_of(chars);
  if (first == std::wstring::npos) return {};
  const auto last = text.find_last_not_of(chars);
  return text.substr(first, last - first + 1);
}

// Four single-character passes in the order space, tab, carriage return, line feed.
std::wstring TrimBlanks(const std::wstring& text) {
  std::wstring t = TrimChars(text, L" ");
  t = TrimChars(t, L"\t");
  t = TrimChars(t, L"\r");
  return TrimChars(t, L"\n");
}

std::wstring JoinLabel(const std::wstring& label, const std::wstring& value) {
  const std::size_t n = label.size();
  // "Size:" ends in ':' after an ASCII letter, giving "Size: 5"; a colon after a Chinese character
  // gives no blank.
  const bool latin = n >= 2 && label[n - 1] == L':' && label[n - 2] < 0x80;
  return latin ? label + L" " + value : label + value;
}

// Space always becomes %20 and '+' always %2B; with keepUrlChars, an existing %XX triplet and the
// characters & / : = ? pass through unchanged. Example: "a b+" gives "a%20b%2B".
std::string UrlEncode(const std::string& text, bool keepUrlChars) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      out += "%20";
    } else if (c == '+') {
      out += "%2B";
    } else if (keepUrlChars && c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) &&
               IsHex(text[i + 2])) {
      out.append(text, i, 3);
      i += 2;
    } else if (IsUnreserved(c) || (keepUrlChars && IsUrlPunctuation(c))) {
      out += static_cast<char>(c);
    } else {
      // High nibble then low nibble in upper-case hex: byte 0xE4 gives "%E4".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// '+' becomes a space, and a %XX triplet decodes to its byte unless that byte is a letter, digit
// or one of the kept punctuation marks, in which case the triplet stays encoded: "%2F" and "%41"
// stay, "%20" becomes a space.
std::string UrlDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      const auto value = static_cast<unsigned char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (IsDecoderKept(value)) out.append(text, i, 3);
      else if (value == 0x2B) out += ' ';
      else out += static_cast<char>(value);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Pure ASCII returns false because sawHigh stays unset; lead bytes up to 0xFD are accepted with up
// to five continuation bytes, each of which must lie in 0x80 to 0xBF, and a sequence cut short by
// the end of the text fails.
bool IsUtf8(const std::string& bytes) {
  bool sawHigh = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    sawHigh = true;
    int follow;
    if (b >= 0xC0 && b <= 0xDF) follow = 1;
    else if (b >= 0xE0 && b <= 0xEF) follow = 2;
    else if (b >= 0xF0 && b <= 0xF7) follow = 3;
    else if ((b >= 0xF8 && b <= 0xFB) || b >= 0xFE) follow = 4;
    else if (b >= 0xFC && b <= 0xFD) follow = 5;
    else return false;  // a stray continuation byte
    for (int k = 1; k <= follow; ++k) {
      if (i + k >= bytes.size()) return false;
      const auto cb = static_cast<unsigned char>(bytes[i + k]);
      if (cb < 0x80 || cb > 0xBF) return false;
    }
    i += follow + 1;
  }
  return sawHigh;
}

// Text that fails IsUtf8, which includes plain ASCII, goes through AnsiToUtf8 before being
// re-encoded.
std::string NormalizeUrl(const std::string& text) {
  std::string decoded = UrlDecode(text);
  if (!IsUtf8(decoded)) decoded = AnsiToUtf8(decoded);
  return UrlEncode(decoded, true);
}

// std::map yields the pairs in key order; keys and values are appended without escaping, and an
// empty map gives an empty text.
std::string BuildQueryString(const std::map<std::string, std::string>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += '&';
    out += key;
    out += '=';
    out += value;
  }
  return out;
}

// n of 0 returns 0 instead of taking a remainder by zero.
unsigned RandomNumber(unsigned n) { return n == 0 ? 0 : tw::RandomUInt32() % n; }

std::wstring RandomAlnumString(int count) {
  std::wstring out;
  for (int i = 0; i < count; ++i) {
    // Each character first picks one of three classes, then a value within it; a count of 0 or
    // less gives an empty text.
    switch (tw::RandomUInt32() % 3) {
      case 0: out += static_cast<wchar_t>(L'A' + RandomNumber(26)); break;
      case 1: out += static_cast<wchar_t>(L'a' + RandomNumber(26)); break;
      default: out += static_cast<wchar_t>(L'0' + RandomNumber(10)); break;
    }
  }
  return out;
}

std::wstring GetThemeName() { return ThemeName(); }

}  // namespace tw::core
