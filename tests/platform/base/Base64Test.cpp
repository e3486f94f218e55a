/*
 * Checks tw::Base64Encode and tw::Base64Decode. Known pairs must convert both ways, decoding skips
 * CR/LF between groups, and malformed padding or stray characters make decoding return an empty
 * optional. Encoding never wraps lines.
 */
#include "platform/base/Base64.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
  std::string bytes;
  std::string text;
};

TEST(Base64, EncodesAndDecodesKnownVectors) {
  const RoundTrip cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tw::Base64Encode(c.bytes), c.text);
    EXPECT_EQ(tw::Base64Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, ToleratesLineBreaksBetweenGroups) {
  EXPECT_EQ(tw::Base64Decode("Zm9v\r\nYmFy\r\n"), "foobar");
}

TEST(Base64, RefusesTextThatIsNotBase64) {
  for (const char* bad : {"Zg=", "Zm9v!", "Z===", "Zg==Zm9v", "=Zm9", "Zm 9v", "Zm-v"})
    EXPECT_FALSE(tw::Base64Decode(bad).has_value()) << bad;
}

TEST(Base64, EncodesWithoutLineBreaks) {
  const std::string big(300, 'x');
  EXPECT_EQ(tw::Base64Encode(big).find('\n'), std::string::npos);
}

}  // namespace
