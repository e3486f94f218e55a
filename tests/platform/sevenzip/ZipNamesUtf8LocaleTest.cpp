// The zip name cases in a process whose locale is UTF-8 before the library
// is loaded, as in the program (the toolkit takes the user's locale at
// start): the library then hands bytes that are not UTF-8 over as
// U+EF80..U+EFFF.
#include <gtest/gtest.h>

#include <clocale>

#include "tests/platform/sevenzip/ZipNameCases.h"

namespace {

const bool kUtf8Locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;

TEST(ZipNamesUtf8LocaleTest, ZipNamesOfEveryKindComeOutAsWritten) {
  ASSERT_TRUE(kUtf8Locale);
  tw::sevenzip::ExpectZipNamesComeOutAsWritten();
}

}  // namespace
