/*
 * Tests tw::FormatWide, which formats a wide printf-style text with typed arguments, against the
 * output expected from Windows' wide printf. It covers the format texts the program uses, flags,
 * width and precision, caps on huge widths, cutting integers to the size of their conversion,
 * independence from the locale, and reading narrow strings as UTF-8. A bad format gives an empty
 * text, and tw::FormatWideArgs also reports it through its ok flag.
 */
#include "platform/base/WideFormat.h"

#include <clocale>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using tw::FormatWide;

// Format texts the program uses, with the output Windows' wide printf gives.
TEST(WideFormat, ProgramFormatTextsFormatAsOnWindows) {
  // %s takes both a wide literal and a std::wstring.
  EXPECT_EQ(FormatWide(L"%s_%d.%s", L"photo", 2, std::wstring(L"jpg")), L"photo_2.jpg");
  EXPECT_EQ(FormatWide(L"%s.%s", L"a b", L"7z"), L"a b.7z");
  EXPECT_EQ(FormatWide(L"(%d)", 3), L"(3)");
  EXPECT_EQ(FormatWide(L"%s.001", L"/x/y"), L"/x/y.001");
  EXPECT_EQ(FormatWide(L"%.4d%.2d%.2d#%.2d-%.2d-%.2d.%.3d", 2026, 1, 2, 3, 4, 5, 6), L"20260102#03-04-05.006");
  // Precision on %d sets a minimum number of digits, so 999 under %.4d becomes 0999.
  EXPECT_EQ(FormatWide(L"%.4d%.2d%.2d %.2d-%.2d-%.2d.%.3d", 999, 12, 31, 23, 59, 59, 999), L"09991231 23-59-59.999");
  EXPECT_EQ(FormatWide(L"%d-%02d-%02d %02d:%02d:%02d", 2026, 3, 4, 5, 6, 7), L"2026-03-04 05:06:07");
  // %% gives a single percent sign, even next to non-ASCII text.
  EXPECT_EQ(FormatWide(L"压缩百分比%d%%", 80), L"压缩百分比80%");
  EXPECT_EQ(FormatWide(L"%d %%", 5), L"5 %");
  EXPECT_EQ(FormatWide(L"成功%d个文件，失败%d个文件", 3, 0), L"成功3个文件，失败0个文件");
  EXPECT_EQ(FormatWide(L"错误代码：%d\n错误信息：%s", -2, L"坏"), L"错误代码：-2\n错误信息：坏");
  // 1.005 and 2.675 have no exact binary form and are stored just below the midpoint, so they
  // round down; 2.5 is exact, and %.0f rounds that tie to the even 2.
  EXPECT_EQ(FormatWide(L"%.2f", 1.005), L"1.00");
  EXPECT_EQ(FormatWide(L"%.2f", 2.675), L"2.67");
  EXPECT_EQ(FormatWide(L"%.0f", 2.5), L"2");
  EXPECT_EQ(FormatWide(L"%f", 0.1), L"0.100000");
  EXPECT_EQ(FormatWide(L"%lld.%d %s", 12LL, 5, L"MB"), L"12.5 MB");
  // %I64x reads a 64-bit value and writes hex digits in lowercase.
  EXPECT_EQ(FormatWide(L"channel_layout=0x%I64x", std::uint64_t{0x3F}), L"channel_layout=0x3f");
  // A plain const char* under %s is accepted as well.
  EXPECT_EQ(FormatWide(L"time_base=%d/%d:sample_fmt=%s", 1, 44100, "fltp"), L"time_base=1/44100:sample_fmt=fltp");
  EXPECT_EQ(FormatWide(L"ExceptionCode:0x%08x", 0xC0000005u), L"ExceptionCode:0xc0000005");
  EXPECT_EQ(FormatWide(L"//||%s||//", L"a\nb"), L"//||a\nb||//");
  EXPECT_EQ(FormatWide(L"%s\\Shell\\Open\\Command", L"TWZip.zip"), L"TWZip.zip\\Shell\\Open\\Command");
  EXPECT_EQ(FormatWide(L"%d×%d", 640, 480), L"640×480");
}

TEST(WideFormat, FlagsWidthAndPrecision) {
  // Among the cases: %.0d with 0 prints no digits, %#x adds 0x, %u turns the int -1 into
  // 4294967295, and %.*f takes its precision from the argument list.
  const struct {
    std::wstring expected;
    std::wstring actual;
  } cases[] = {
      {L"   42", FormatWide(L"%5d", 42)},        {L"42   |", FormatWide(L"%-5d|", 42)},
      {L"-0042", FormatWide(L"%05d", -42)},      {L"+7", FormatWide(L"%+d", 7)},
      {L" 7", FormatWide(L"% d", 7)},            {L"  007", FormatWide(L"%5.3d", 7)},
      {L"", FormatWide(L"%.0d", 0)},             {L"0x1f", FormatWide(L"%#x", 31)},
      {L"1F", FormatWide(L"%X", 31)},            {L"17", FormatWide(L"%o", 15)},
      {L"   ab", FormatWide(L"%*s", 5, L"ab")},  {L"abc", FormatWide(L"%.3s", L"abcdef")},
      {L"1.5e+03", FormatWide(L"%.1e", 1500.0)}, {L"0.0001", FormatWide(L"%g", 0.0001)},
      {L"1e+06", FormatWide(L"%g", 1e6)},        {L"x", FormatWide(L"%c", L'x')},
      {L"4294967295", FormatWide(L"%u", -1)},    {L"-1", FormatWide(L"%I64d", std::int64_t{-1})},
      {L"65535", FormatWide(L"%hu", 65535)},     {L"3.14", FormatWide(L"%.*f", 2, 3.14159)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(WideFormat, HugeWidthsAndPrecisionsAreCapped) {
  // Digits past the int range used to overflow; the output stays bounded.
  EXPECT_EQ(FormatWide(L"%99999999999999d", 7).size(), 65536u);
  // A * width taken from INT64_MIN is capped as well, rather than overflowing.
  EXPECT_EQ(FormatWide(L"%*d", std::int64_t{INT64_MIN}, 7).size(), 65536u);
  EXPECT_EQ(FormatWide(L"%.99999999999999d", 7).size(), 65536u);
  EXPECT_EQ(FormatWide(L"%.99999999999999f", 0.5).size(), 2u + 65536u);
  EXPECT_EQ(FormatWide(L"%-70000d|", 1).size(), 65537u);
  // A precision only cuts a string, so a large one cuts nothing.
  EXPECT_EQ(FormatWide(L"%.99999999999999s", L"abc"), L"abc");
  EXPECT_EQ(FormatWide(L"%.*s", std::int64_t{1} << 40, L"abc"), L"abc");
}

TEST(WideFormat, IntegersKeepTheirWidthLikeTheCRuntime) {
  // %d reads an int: a 64-bit value is cut to 32 bits, as on Windows.
  EXPECT_EQ(FormatWide(L"%d", std::int64_t{0x100000001}), L"1");
  EXPECT_EQ(FormatWide(L"%lld", std::int64_t{0x100000001}), L"4294967297");
}

TEST(WideFormat, NumbersIgnoreTheUserLocale) {
  // The name returned by setlocale can be overwritten by the next call, so it is copied first and
  // restored at the end. If de_DE.UTF-8 is not installed, the test falls back to C.UTF-8.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "C.UTF-8");
  EXPECT_EQ(FormatWide(L"%.2f", 1.5), L"1.50");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(WideFormat, NarrowStringsAreReadAsUtf8) {
  EXPECT_EQ(FormatWide(L"%s", std::string("\xe4\xbd\xa0")), L"你");
  // %S and %hs both take narrow strings here.
  EXPECT_EQ(FormatWide(L"%S|%hs", "a", "b"), L"a|b");
}

TEST(WideFormat, BadFormatsGiveAnEmptyText) {
  bool ok = true;
  const tw::FormatArg one[] = {std::int64_t{1}};
  // The format has two conversions but only one argument is given.
  EXPECT_EQ(tw::FormatWideArgs(L"%d %d", one, &ok), L"");
  EXPECT_FALSE(ok);
  EXPECT_EQ(FormatWide(L"%q", 1), L"");
  EXPECT_EQ(FormatWide(L"trailing %"), L"");
  // A text with no conversions comes back unchanged.
  EXPECT_EQ(FormatWide(L"no conversions"), L"no conversions");
}

TEST(WideFormat, MismatchedArgumentsNeverReadWildMemory) {
  // A mismatched argument is converted rather than reinterpreted: a number under %s prints its
  // digits, a string under %d prints 0, and a null wide pointer prints "(null)".
  EXPECT_EQ(FormatWide(L"%s", 12), L"12");
  EXPECT_EQ(FormatWide(L"%d", L"text"), L"0");
  EXPECT_EQ(FormatWide(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
}

}  // namespace
