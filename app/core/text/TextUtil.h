#pragma once
// Text helpers shared by the whole main program: code-page conversions,
// wide printf-style formatting, splitting and trimming, URL escaping,
// random names and the theme name.
//
// The toolkit's string types are the standard ones, so the "toolkit family"
// (the ...A forms and Utf8ToWide/WideToUtf8) and the std family share one
// implementation. The ANSI and OEM code pages are UTF-8 on Linux.
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextSplit.h"
#include "platform/base/WideFormat.h"

namespace tw::core {

// Conversions: each returns an empty text when the input cannot be converted,
// and the narrow-to-wide forms stop at the first NUL.
std::wstring Utf8ToWideA(const std::string& utf8);
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
std::string WideToOem(const std::wstring& wide);
bool Utf8ToWideString(const std::string& utf8, std::wstring& result);
std::wstring AnsiToWide(const std::string& ansi);
std::string WideToUtf8String(const std::wstring& wide);
std::string WideToOemString(const std::wstring& wide);
std::string AnsiToUtf8(const std::string& ansi);
std::wstring ExceptionText(const std::exception& e);
// Base64 of UTF-16LE bytes; an odd last byte is dropped; empty when the text
// is not Base64 or not UTF-16.
std::wstring Base64ToWide(const std::wstring& base64);

template <class... Args>
std::wstring FormatWString(std::wstring_view format, const Args&... args) {
  return tw::FormatWide(format, args...);
}

// The format takes year, month, day, hour, minute, second and millisecond of
// the local time, in that order.
std::wstring FormatLocalTime(std::wstring_view format);

std::wstring TrimChars(const std::wstring& text, const std::wstring& chars);
std::wstring TrimBlanks(const std::wstring& text);

// A label and its value. Packs cannot end a text with a blank, so a label in
// Latin script that ends with a colon gets one here; a Chinese label runs on
// into its value, as Chinese is written.
std::wstring JoinLabel(const std::wstring& label, const std::wstring& value);

std::string UrlEncode(const std::string& text, bool keepUrlChars);
std::string UrlDecode(const std::string& text);
bool IsUtf8(const std::string& bytes);
std::string NormalizeUrl(const std::string& text);
std::string BuildQueryString(const std::map<std::string, std::string>& pairs);

unsigned RandomNumber(unsigned n);
std::wstring RandomAlnumString(int count);

std::wstring GetThemeName();

}  // namespace tw::core
