/*
 * Pins the exact outputs of the text helpers: URL escaping and unescaping, the UTF-8 check, query
 * building, splitting and joining, blank trimming, encoding conversions, Base64 of UTF-16LE text,
 * random strings and local-time stamps. Each expectation records observed behaviour, including the
 * edge cases of empty input, bad bytes and escapes that are left alone.
 */
#include "app/core/text/TextUtil.h"

#include <gtest/gtest.h>

#include "platform/base/Base64.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace {

// With true, "=", "&" and a well-formed %XX escape pass through, while a stray "%" not followed by
// two hex digits becomes "%25" ("x%4" → "x%254"). With false, every reserved character is escaped,
// "%" and "~" (%7E) included, and only "*-._" pass.
TEST(UrlEncode, EscapesAsTheRequestsNeed) {
  EXPECT_EQ(UrlEncode("ab c+d", false), "ab%20c%2Bd");
  EXPECT_EQ(UrlEncode("a=%41&b", true), "a=%41&b");
  EXPECT_EQ(UrlEncode("a=%41&b", false), "a%3D%2541%26b");
  EXPECT_EQ(UrlEncode("x%4", true), "x%254");
  EXPECT_EQ(UrlEncode("\xe4\xbd\xa0", true), "%E4%BD%A0");
  EXPECT_EQ(UrlEncode("*-._~", false), "*-._%7E");
}

// "%41" stays as it is, while high bytes are decoded. Both "+" and "%2B" become a space, and
// malformed escapes such as "%zz" or a truncated "%4" pass through unchanged.
TEST(UrlDecode, KeepsEscapesOfTheKeptClass) {
  EXPECT_EQ(UrlDecode("%41"), "%41");
  EXPECT_EQ(UrlDecode("%E4%BD%A0"), "\xe4\xbd\xa0");
  EXPECT_EQ(UrlDecode("%2B"), " ");
  EXPECT_EQ(UrlDecode("+"), " ");
  EXPECT_EQ(UrlDecode("%20"), " ");
  EXPECT_EQ(UrlDecode("%zz%4"), "%zz%4");
}

// Pure ASCII is not counted as UTF-8, because at least one well-formed multibyte sequence is
// needed. A truncated sequence or a lone continuation byte fails the check.
TEST(IsUtf8, NeedsAtLeastOneWellFormedHighSequence) {
  EXPECT_FALSE(IsUtf8("plain"));
  EXPECT_TRUE(IsUtf8("\xe4\xbd\xa0"));
  EXPECT_FALSE(IsUtf8("\xe4\xbd"));
  EXPECT_FALSE(IsUtf8("\xbd"));
  EXPECT_TRUE(IsUtf8("\xf8\x80\x80\x80\x80"));  // five-byte forms pass the old test
}

TEST(NormalizeUrl, DecodesThenReencodesKeepingPunctuation) {
  // The space is re-encoded as %20, the UTF-8 escapes survive decoding and re-encoding, and %41 is
  // kept because the decoder leaves it alone.
  EXPECT_EQ(NormalizeUrl("http://h/a b?x=%E4%BD%A0&y=%41"), "http://h/a%20b?x=%E4%BD%A0&y=%41");
}

TEST(BuildQueryString, SortsByKeyWithoutEncoding) {
  // Pairs come out sorted by key whatever the input order, values are not escaped, and an empty
  // map gives an empty string.
  EXPECT_EQ(BuildQueryString({{"b", "2"}, {"a", "1"}}), "a=1&b=2");
  EXPECT_EQ(BuildQueryString({}), "");
}

TEST(SplitByDelimiter, AlwaysKeepsThePieceAfterTheLastDelimiter) {
  // A trailing delimiter yields a trailing empty piece and empty input yields one empty piece,
  // which lets JoinByDelimiter restore "a\nb\n" exactly. A multi-character delimiter is matched as
  // a whole.
  EXPECT_EQ(SplitByDelimiter(L"a\nb\n", L"\n"), (std::vector<std::wstring>{L"a", L"b", L""}));
  EXPECT_EQ(SplitByDelimiter(L"", L","), (std::vector<std::wstring>{L""}));
  EXPECT_EQ(SplitByDelimiter(L"a::b", L"::"), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(JoinByDelimiter({L"a", L"b", L""}, L"\n"), L"a\nb\n");
  EXPECT_EQ(JoinByDelimiter({}, L","), L"");
}

TEST(TrimBlanks, TrimsInFourPassesInOrder) {
  EXPECT_EQ(TrimBlanks(L"  \tx\t "), L"x");
  EXPECT_EQ(TrimBlanks(L"\n x"), L" x");  // the blank uncovered by the last pass stays
  EXPECT_EQ(TrimBlanks(L""), L"");
  EXPECT_EQ(TrimChars(L"--a-b--", L"-"), L"a-b");
  EXPECT_EQ(TrimChars(L"----", L"-"), L"");
}

// Utf8ToWide stops at the embedded NUL, so the 5-byte "ab\0cd" gives "ab". Utf8ToWideString
// returns false and clears `out` on empty input. The invalid byte 0xff becomes U+FFFD while the
// call still returns true.
TEST(Conversions, StopAtTheFirstNulAndReplaceBadBytes) {
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(AnsiToWide("\xe4\xbd\xa0"), L"你");
  EXPECT_EQ(WideToUtf8(L"你"), "\xe4\xbd\xa0");
  std::wstring out = L"old";
  EXPECT_FALSE(Utf8ToWideString("", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(Utf8ToWideString("x\xff", out));
  EXPECT_EQ(out, L"x\ufffd");
  EXPECT_EQ(ExceptionText(std::runtime_error("boom")), L"boom");
}

// The Base64 text is decoded and its bytes are read as UTF-16LE. The extra odd byte "X" leaves no
// full code unit and is dropped, and input that is not Base64 gives an empty string.
TEST(Base64ToWide, ReadsUtf16LeAndRefusesNonBase64) {
  const std::string path = *tw::WideToUtf16Le(L"/home/用户/a.zip");
  EXPECT_EQ(Base64ToWide(tw::Utf8ToWideLossy(tw::Base64Encode(path))), L"/home/用户/a.zip");
  EXPECT_EQ(Base64ToWide(tw::Utf8ToWideLossy(tw::Base64Encode(path + "X"))), L"/home/用户/a.zip");
  EXPECT_EQ(Base64ToWide(L"not base64!"), L"");
}

TEST(RandomAlnumString, UsesOnlyLettersAndDigits) {
  const std::wstring s = RandomAlnumString(200);
  ASSERT_EQ(s.size(), 200u);
  // Each character must be an ASCII letter or digit, and the streamed code points to the offender
  // on failure.
  for (wchar_t c : s) EXPECT_TRUE(std::iswalnum(static_cast<wint_t>(c)) && c < 128) << static_cast<int>(c);
  EXPECT_NE(RandomAlnumString(16), RandomAlnumString(16));
  // RandomNumber(1) can only yield 0.
  EXPECT_EQ(RandomNumber(1), 0u);
}

TEST(FormatLocalTime, FillsTheSevenFields) {
  // Seven fields: 4+2+2 date digits, "#", then 2+2+2 time digits and 3 millisecond digits with
  // three separators, for 21 characters, with '#' at index 8 right after the eight date digits.
  const std::wstring stamp = FormatLocalTime(L"%.4d%.2d%.2d#%.2d-%.2d-%.2d.%.3d");
  ASSERT_EQ(stamp.size(), 21u);
  EXPECT_EQ(stamp[8], L'#');
  EXPECT_EQ(GetThemeName(), L"default");
}

}  // namespace
