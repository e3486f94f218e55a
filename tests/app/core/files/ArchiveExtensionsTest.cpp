/*
 * Checks that the archive extension list holds 48 entries, including numbered and compound tar
 * forms, and that lookup is case-sensitive, so "ZIP" is rejected.
 */
#include "app/core/files/ArchiveExtensions.h"

#include <gtest/gtest.h>

using namespace tw::core;

namespace {

TEST(ArchiveExtensionsTest, HoldsTheFortyEightExtensions) {
  EXPECT_EQ(ArchiveExtensions().size(), 48u);
  for (const wchar_t* extension :
       {L"zip", L"crx", L"001", L"z01", L"qcow2", L"tgz", L"tbz2", L"txz", L"tzst", L"tlz", L"zst", L"lz"})
    EXPECT_TRUE(IsArchiveExtension(extension)) << extension;
  EXPECT_FALSE(IsArchiveExtension(L"ZIP"));
  EXPECT_FALSE(IsArchiveExtension(L"docx"));
}

}  // namespace
