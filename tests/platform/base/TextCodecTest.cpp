/*
 * Tests conversions between std::wstring and UTF-8, UTF-16LE and code pages named for iconv.
 * Strict functions return an empty optional on malformed input, and lossy ones put U+FFFD in its
 * place. The UTF-16 functions store code points above U+FFFF as surrogate pairs.
 */
#include "platform/base/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using std::string_literals::operator""s;

TEST(TextCodec, Utf8RoundTripsEveryPlane) {
  // U+00E9, U+4F60 and U+1F600 need two, three and four UTF-8 bytes, and 'a' needs one, so every
  // sequence length is tested.
  const std::wstring text = L"a\u00e9\u4f60\U0001F600z";
  const auto utf8 = tw::WideToUtf8Strict(text);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, "a\xc3\xa9\xe4\xbd\xa0\xf0\x9f\x98\x80z");
  EXPECT_EQ(tw::Utf8ToWideStrict(*utf8), text);
}

TEST(TextCodec, StrictUtf8RefusesMalformedInput) {
  for (const std::string& bad : {"\xc3"s, "\xe4\xbd"s, "\xc0\xaf"s, "\xed\xa0\x80"s, "\xf4\x90\x80\x80"s, "\x80"s, "\xff"s})
    EXPECT_FALSE(tw::Utf8ToWideStrict(bad)) << testing::PrintToString(bad);
}

TEST(TextCodec, LossyUtf8ReplacesWhatItCannotRead) {
  EXPECT_EQ(tw::Utf8ToWideLossy("a\xff" "b"), L"a\ufffdb");
  EXPECT_EQ(tw::WideToUtf8Lossy(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
}

TEST(TextCodec, Utf16LeUsesSurrogatePairs) {
  const auto bytes = tw::WideToUtf16Le(L"A\U0001F600");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "A\0\x3d\xd8\x00\xde"s);
  EXPECT_EQ(tw::Utf16LeToWide(*bytes), L"A\U0001F600");
  // U+1F600 takes two UTF-16 units, so the length is 1 + 2 = 3, even though the wide string holds
  // two characters.
  EXPECT_EQ(tw::Utf16Length(L"A\U0001F600"), 3u);
}

TEST(TextCodec, Utf16LeRefusesBrokenInput) {
  EXPECT_FALSE(tw::Utf16LeToWide("A\0B"s));          // odd length
  EXPECT_FALSE(tw::Utf16LeToWide("\x3d\xd8"s));       // lone high surrogate
  EXPECT_FALSE(tw::Utf16LeToWide("\x00\xde" "A\0"s));  // lone low surrogate
  // 0x110000 lies past the last Unicode code point, so it has no UTF-16 form.
  EXPECT_FALSE(tw::WideToUtf16Le(std::wstring(1, static_cast<wchar_t>(0x110000))));
}

TEST(TextCodec, NamedCodePagesGoThroughIconv) {
  EXPECT_EQ(tw::CodePageToWide("\xc4\xe3\xba\xc3", "GBK"), L"\u4f60\u597d");
  EXPECT_EQ(tw::WideToCodePage(L"\u4f60\u597d", "GBK"), "\xc4\xe3\xba\xc3");
  // A malformed input and an unknown code page name both give an empty optional.
  EXPECT_FALSE(tw::CodePageToWide("\x81", "GBK"));
  EXPECT_FALSE(tw::CodePageToWide("x", "NO-SUCH-CODEPAGE"));
}

}  // namespace
