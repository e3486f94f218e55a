#include "platform/base/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each text is one line on standard error, whether or not the caller ended it.
TEST(DebugOutput, EveryTextEndsAsOneLine) {
  testing::internal::CaptureStderr();
  tw::OutputDebugText(std::string_view("first without newline"));
  tw::OutputDebugText(std::string_view("second with newline\n"));
  tw::OutputDebugText(std::wstring_view(L"third, wide"));
  tw::OutputDebugText(std::string_view(""));
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "first without newline\nsecond with newline\nthird, wide\n");
}

}  // namespace
