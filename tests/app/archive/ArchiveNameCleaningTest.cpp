/*
 * Tests name cleaning. Reserved device names get a "_" prefix, but only in upper case and only as
 * whole words, so COM10 and CONFIG.SYS stay unchanged. Backslashes become slashes, invalid
 * characters become underscores, and only the file name is trimmed of spaces.
 */
#include "app/archive/ArchiveNameCleaning.h"

#include <gtest/gtest.h>

using namespace tw::archive;

namespace {

TEST(ArchiveNameCleaningTest, ReservedDeviceNamesGetAPrefix) {
  const struct {
    const wchar_t* path;
    const wchar_t* cleaned;
    const wchar_t* name;
  } cases[] = {
      {L"docs/CON.txt", L"docs/_CON.txt", L"_CON.txt"},
      {L"AUX", L"_AUX", L"_AUX"},
      {L"a/COM1", L"a/_COM1", L"_COM1"},
      {L"CONFIG.SYS", L"CONFIG.SYS", L"CONFIG.SYS"},
      {L"con.txt", L"con.txt", L"con.txt"},
      {L"a/COM10", L"a/COM10", L"COM10"},
      {L"a/my NUL file", L"a/_my NUL file", L"_my NUL file"},
      {L"a/ x.txt ", L"a/ x.txt ", L"x.txt"},
      {L"a\\CON", L"a/_CON", L"_CON"},
      {L"q?/w*.txt", L"q_/w_.txt", L"w_.txt"},
  };
  for (const auto& c : cases) {
    std::wstring name;
    EXPECT_EQ(FixReservedFileName(c.path, name), c.cleaned);
    EXPECT_EQ(name, c.name);
  }
}

TEST(ArchiveNameCleaningTest, InvalidCharactersBecomeUnderscores) {
  EXPECT_EQ(ReplaceInvalidPathChars(L"a:b"), L"a_b");
  EXPECT_EQ(ReplaceInvalidPathChars(L"x<y>z|\"w\x01"), L"x_y_z__w_");
  // A backslash turns into a separator, not an underscore, and non-ASCII letters pass through
  // unchanged.
  EXPECT_EQ(ReplaceInvalidPathChars(L"dir\\sub/中文"), L"dir/sub/中文");
}

TEST(ArchiveNameCleaningTest, ExtensionOfTheFileName) {
  EXPECT_EQ(ExtensionOf(L"/a/b.tar.bz2"), L"bz2");
  // Only a dot in the last path part marks an extension.
  EXPECT_EQ(ExtensionOf(L"/a.b/file"), L"");
  EXPECT_EQ(ExtensionOf(L"noext"), L"");
}

}  // namespace
