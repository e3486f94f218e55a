#pragma once
// Conversions between the program's wide text (UTF-32 wchar_t), UTF-8 at
// OS calls, and UTF-16LE where a file or wire format demands it.
// Strict conversions report invalid input instead of guessing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Invalid UTF-8 (overlong forms, surrogates, truncated sequences) gives nullopt.
std::optional<std::wstring> Utf8ToWideStrict(std::string_view utf8);
// Unpaired surrogates or values above U+10FFFF give nullopt.
std::optional<std::string> WideToUtf8Strict(std::wstring_view wide);

// Lenient forms for display and file names: invalid units become U+FFFD.
std::wstring Utf8ToWideLossy(std::string_view utf8);
std::string WideToUtf8Lossy(std::wstring_view wide);

// UTF-16LE bytes with surrogate pairs; no byte-order mark is added or expected.
std::optional<std::string> WideToUtf16Le(std::wstring_view wide);
// An odd trailing byte or an unpaired surrogate gives nullopt.
std::optional<std::wstring> Utf16LeToWide(std::string_view bytes);

// Number of UTF-16 code units the text takes (limits counted by UTF-16 formats).
std::size_t Utf16Length(std::wstring_view wide);

// Named code pages through iconv ("GBK", "CP936", "UTF-8", ...).
std::optional<std::wstring> CodePageToWide(std::string_view bytes, const char* codePage);
std::optional<std::string> WideToCodePage(std::wstring_view wide, const char* codePage);

}  // namespace tw
