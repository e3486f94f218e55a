/*
 * Checks tw::WToI and tw::WToI64 against atoi-like rules. Leading whitespace and one sign are
 * accepted, and parsing stops at the first non-digit. Text with no digits gives 0, and values out
 * of range clamp to the limits of the type.
 */
#include "platform/base/NumberParse.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(WToI, FollowsTheRuntimeRules) {
  const struct {
    const wchar_t* text;
    int value;
  } cases[] = {
      {L"0", 0},        {L"42", 42},         {L"  \t\n17", 17},        {L"-5", -5},
      {L"+8", 8},       {L"12abc", 12},      {L"abc", 0},              {L"", 0},
      {L"- 5", 0},      {L"0x1A", 0},        {L"3.9", 3},              {L"99999999999", INT_MAX},
      {L"-99999999999", INT_MIN},            {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(tw::WToI(c.text), c.value) << c.text;
}

TEST(WToI64, ClampsAtTheLongLongRange) {
  EXPECT_EQ(tw::WToI64(L"9223372036854775807"), LLONG_MAX);
  // One past LLONG_MAX clamps to it instead of wrapping.
  EXPECT_EQ(tw::WToI64(L"9223372036854775808"), LLONG_MAX);
  EXPECT_EQ(tw::WToI64(L"-9223372036854775808"), LLONG_MIN);
  // 2^32 shows that WToI64 is not cut to 32 bits.
  EXPECT_EQ(tw::WToI64(L"4294967296"), 4294967296LL);
}

}  // namespace
