/*
 * Converts between wide text, UTF-8, UTF-16LE and iconv code pages. A hand-written UTF-8 decoder
 * and encoder back both the strict and the lossy forms. These differ only in whether a bad
 * sequence or value ends the conversion with nullopt or becomes U+FFFD. Code page conversions go
 * through iconv to or from UTF-8, and then through the strict UTF-8 path, so a failure at either
 * step gives nullopt.
 */
#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace tw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one UTF-8 sequence at `pos`; returns false on malformed input.
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  int extra;
  char32_t cp;
  if (b0 < 0x80) { out = b0; ++pos; return true; }
  // Leads 0xC0, 0xC1 and 0xF5 up can only begin overlong or out-of-range forms, so they fail at
  // once, as do bare continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) { extra = 1; cp = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { extra = 2; cp = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { extra = 3; cp = b0 & 0x07; }
  else return false;
  // Every continuation byte must lie before the end: for "E2 82" ending the text, pos + 2 equals
  // the size, so it is truncated.
  if (pos + static_cast<std::size_t>(extra) >= s.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // kMin rejects overlong forms: "E0 80 80" decodes to 0, below 0x800.
  if (cp < kMin[extra] || cp > 0x10FFFF || IsSurrogate(cp)) return false;
  pos += extra + 1;
  out = cp;
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidScalar(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

template <bool Strict>
std::optional<std::wstring> Utf8ToWideImpl(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp;
    if (DecodeUtf8(s, pos, cp)) {
      out += static_cast<wchar_t>(cp);
    } else {
      if constexpr (Strict) return std::nullopt;
      out += static_cast<wchar_t>(kReplacement);
      // Only the bad lead byte is skipped. Any continuation bytes after it then fail as leads, so
      // each undecodable byte yields its own U+FFFD.
      ++pos;
    }
  }
  return out;
}

template <bool Strict>
std::optional<std::string> WideToUtf8Impl(std::wstring_view w) {
  std::string out;
  out.reserve(w.size());
  for (wchar_t wc : w) {
    const auto c = static_cast<char32_t>(wc);
    // A lone surrogate value is invalid even when its partner follows, since wide text here holds
    // code points, not UTF-16 pairs.
    if (!IsValidScalar(c)) {
      if constexpr (Strict) return std::nullopt;
      AppendUtf8(out, kReplacement);
      continue;
    }
    AppendUtf8(out, c);
  }
  return out;
}

struct IconvHandle {
  iconv_t cd;
  // iconv_open gives (iconv_t)-1 on failure, such as an unknown code page name; Ok and the
  // destructor test for it.
  IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool Ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

std::optional<std::string> IconvConvert(std::string_view in, const char* to, const char* from) {
  IconvHandle h(to, from);
  if (!h.Ok()) return std::nullopt;
  // Starts at four output bytes per input byte plus slack. On E2BIG the buffer doubles and iconv
  // resumes, because src, srcLeft and written carry over.
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t written = 0;
  while (true) {
    char* dst = out.data() + written;
    std::size_t dstLeft = out.size() - written;
    // Empty input goes straight to a call with null input, which converts nothing and ends the
    // loop.
    const std::size_t r = iconv(h.cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
    written = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) {
      if (srcLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    return std::nullopt;  // EILSEQ or EINVAL: not text of that code page
  }
  out.resize(written);
  return out;
}

}  // namespace

std::optional<std::wstring> Utf8ToWideStrict(std::string_view utf8) { return Utf8ToWideImpl<true>(utf8); }
std::optional<std::string> WideToUtf8Strict(std::wstring_view wide) { return WideToUtf8Impl<true>(wide); }
// The lossy forms never return nullopt, so the dereference always finds a value.
std::wstring Utf8ToWideLossy(std::string_view utf8) { return *Utf8ToWideImpl<false>(utf8); }
std::string WideToUtf8Lossy(std::wstring_view wide) { return *WideToUtf8Impl<false>(wide); }

std::optional<std::string> WideToUtf16Le(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 2);
  auto put = [&out](char16_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (wchar_t wc : wide) {
    const auto c = static_cast<char32_t>(wc);
    if (!IsValidScalar(c)) return std::nullopt;
    // For U+1F600, v = 0xF600, giving the high unit 0xD800|0x3D = 0xD83D and the low unit
    // 0xDC00|0x200 = 0xDE00.
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      put(static_cast<char16_t>(0xD800 | (v >> 10)));
      put(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::optional<std::wstring> Utf16LeToWide(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::wstring out;
  out.reserve(bytes.size() / 2);
  auto unit = [&bytes](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  const std::size_t n = bytes.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= n) return std::nullopt;
      const char16_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // "D83D DE00" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return out;
}

std::size_t Utf16Length(std::wstring_view wide) {
  std::size_t n = 0;
  // Characters above U+FFFF take a surrogate pair, two units.
  for (wchar_t c : wide) n += static_cast<char32_t>(c) >= 0x10000 ? 2 : 1;
  return n;
}

std::optional<std::wstring> CodePageToWide(std::string_view bytes, const char* codePage) {
  auto utf8 = IconvConvert(bytes, "UTF-8", codePage);
  if (!utf8) return std::nullopt;
  return Utf8ToWideStrict(*utf8);
}

std::optional<std::string> WideToCodePage(std::wstring_view wide, const char* codePage) {
  auto utf8 = WideToUtf8Strict(wide);
  if (!utf8) return std::nullopt;
  // Text holding an unpaired surrogate fails before iconv is opened.
  return IconvConvert(*utf8, codePage, "UTF-8");
}

}  // namespace tw
