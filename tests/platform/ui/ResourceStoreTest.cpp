/*
 * Checks ResourceStore. A folder is indexed with its subfolders as resource types, and type and
 * name lookups ignore case. An icon is chosen by size among name@size files. A later resource
 * replaces an earlier one with the same key, and "type:name" strings are split into their parts.
 */
#include "platform/ui/layout/ResourceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(ResourceStore, IndexesTypeFoldersWithoutCase) {
  test::TempDir dir;
  std::filesystem::path root = dir.Path();
  Write(root / "LAYOUT" / "XML_TIP.xml", "<SOUI/>");
  Write(root / "ICON" / "ICON_LOGO@16.png", "16");
  Write(root / "ICON" / "ICON_LOGO@32.png", "32");
  ResourceStore store;
  ASSERT_TRUE(store.AddFolder(dir.Path()));
  EXPECT_TRUE(store.Has(L"layout", L"xml_tip"));
  EXPECT_EQ(store.Read(L"LAYOUT", L"XML_TIP"), "<SOUI/>");
  EXPECT_FALSE(store.Read(L"LAYOUT", L"missing"));
  int chosen = 0;
  // No 20 px file exists, so the smallest larger size, 32, is chosen and reported through chosen.
  EXPECT_EQ(store.ReadIcon(L"icon_logo", 20, &chosen), "32");
  EXPECT_EQ(chosen, 32);
  EXPECT_EQ(store.ReadIcon(L"ICON_LOGO", 16), "16");
  // When no size is large enough, the largest available is used.
  EXPECT_EQ(store.ReadIcon(L"ICON_LOGO", 64), "32");  // the largest there is
  // A folder that does not exist is refused.
  EXPECT_FALSE(store.AddFolder(dir.Path() + "/nope"));
}

TEST(ResourceStore, LaterResourcesHideEarlierOnes) {
  ResourceStore store;
  store.AddMemory(L"LAYOUT", L"a", "one");
  // Type and name differ only in case, so both calls share one key and the second replaces the
  // first.
  store.AddMemory(L"layout", L"A", "two");
  EXPECT_EQ(store.Read(L"LAYOUT", L"a"), "two");
}

TEST(ResourceStore, SplitsTypedNames) {
  EXPECT_EQ(ResourceStore::SplitTypedName(L"layout:part_image", L"LAYOUT"),
            std::make_pair(std::wstring(L"layout"), std::wstring(L"part_image")));
  EXPECT_EQ(ResourceStore::SplitTypedName(L"part_image", L"LAYOUT"),
            std::make_pair(std::wstring(L"LAYOUT"), std::wstring(L"part_image")));
  // Only the first colon splits, so "a:b" stays one name.
  EXPECT_EQ(ResourceStore::SplitTypedName(L"UIDEFGLOBAL:a:b", L"X").second, L"a:b");
}

}  // namespace
}  // namespace tw::ui
