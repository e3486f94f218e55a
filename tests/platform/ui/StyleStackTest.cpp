/*
 * Checks how style classes reach an element: MakeApp loads the global pools, a host window pushes
 * its layout's theme pool for as long as it lives, and pools form a stack that lookups search
 * newest first. Class names are matched without case. Setting the "class" attribute applies
 * whatever the stack answers at that moment, and an unknown name is refused without changing
 * anything. A pool whose classes name each other in a cycle must still load.
 */
#include "platform/ui/skins/StylePool.h"

#include <gtest/gtest.h>

#include "platform/ui/host/SHostWnd.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

// The test expects this colour once the second class below has been applied.
const Color kRed{0xF7, 0x38, 0x38, 255};
using test::kBlue;
using test::kWhite;

TEST(StyleStack, GlobalClassesApplyAndClassesBuildOnClasses) {
  auto app = test::MakeApp();
  auto title = app->FindStyle(L"cls_title_txt");
  ASSERT_TRUE(title);
  SWindow w;
  // The colour, the 14 px size and the bold font all come from the global class cls_title_txt.
  EXPECT_EQ(w.SetAttribute(L"class", L"cls_title_txt"), AttrResult::Ok);
  EXPECT_EQ(w.GetTextColor(0), (Color{0x33, 0x33, 0x33, 255}));
  EXPECT_EQ(w.GetFont().size, 14);
  EXPECT_TRUE(w.GetFont().bold);
  // At run time a class replaces what it names.
  EXPECT_EQ(w.SetAttribute(L"class", L"ft-wryh-12--ct-F73838"), AttrResult::Ok);
  // The font size also falls from 14 to 12 here, so the second class overrides the values the
  // first one set.
  EXPECT_EQ(w.GetTextColor(0), kRed);
  EXPECT_EQ(w.GetFont().size, 12);
  // A refused class leaves the element as it was, so the text colour is still the one the previous
  // class set.
  EXPECT_EQ(w.SetAttribute(L"class", L"no_such_class"), AttrResult::Refused);
  EXPECT_EQ(w.GetTextColor(0), kRed);
}

TEST(StyleStack, WindowThemeStyleStandsOnTopWhileTheWindowLives) {
  auto app = test::MakeApp();
  // The global theme table's cls_tip_txt is not a pool: only windows use it.
  EXPECT_FALSE(app->FindStyle(L"cls_tip_txt"));
  // The theme table exists even though FindStyle cannot see its classes.
  ASSERT_NE(app->GlobalThemeStyle(), nullptr);
  {
    // Creating the host from a layout that has a theme style pushes that layout's pool onto the
    // stack for the lifetime of the host.
    SHostWnd host(L"LAYOUT:dlg_sample");
    ASSERT_TRUE(host.CreateFromLayout());
    // "default" is taken, "dark" is not.
    EXPECT_EQ(host.FindChildByName(L"title_name")->GetTextColor(0), kWhite);
    EXPECT_EQ(host.FindChildByName(L"txt_line")->GetTextColor(0), kBlue);
    // While the host lives, classes from its theme pool can be found.
    ASSERT_TRUE(app->FindStyle(L"cls_tip_txt"));
    // A class set later resolves against the stack too.
    SWindow w;
    w.SetAttribute(L"class", L"cls_sample_title");
    EXPECT_EQ(w.GetTextColor(0), kWhite);
  }
  // The host was destroyed at the end of the block, which takes its pool off the stack again.
  EXPECT_FALSE(app->FindStyle(L"cls_sample_title"));
}

TEST(StyleStack, NewestPoolWins) {
  auto app = test::MakeApp();
  auto first = std::make_shared<StylePool>();
  auto second = std::make_shared<StylePool>();
  // Each of the two pools defines one class "c", and the two classes differ only in colorText.
  LayoutNode a{L"style", {}, L"", {{L"class", {{L"name", L"c"}, {L"colorText", L"#010101"}}, L"", {}, L"", 1}}, L"", 1};
  LayoutNode b{L"style", {}, L"", {{L"class", {{L"name", L"c"}, {L"colorText", L"#020202"}}, L"", {}, L"", 1}}, L"", 1};
  ASSERT_EQ(first->Load(a), 1);
  ASSERT_EQ(second->Load(b), 1);
  app->PushStylePool(first);
  app->PushStylePool(second);
  // Asking for "C" finds "c", and the pool pushed last answers.
  EXPECT_EQ((*app->FindStyle(L"C"))[0].value, L"#020202");
  // Removing the newer pool uncovers the older definition.
  app->RemoveStylePool(second);
  EXPECT_EQ((*app->FindStyle(L"c"))[0].value, L"#010101");
  app->RemoveStylePool(first);
  // With both pools gone the name is unknown, so "c" does not exist in the global tables.
  EXPECT_FALSE(app->FindStyle(L"c"));
}

TEST(StyleStack, LayoutWithoutThemeStyleLeavesTheStackAlone) {
  auto app = test::MakeApp();
  app->Resources().AddMemory(L"LAYOUT", L"plain", "<SOUI size=\"10,10\"><root/></SOUI>");
  app->Resources().AddMemory(L"LAYOUT", L"other_theme",
                             "<SOUI size=\"10,10\"><themeStyle><style theme=\"dark\"><class name=\"x\" show=\"0\"/>"
                             "</style></themeStyle><root/></SOUI>");
  SHostWnd plain(L"plain");
  ASSERT_TRUE(plain.CreateFromLayout());
  SHostWnd other(L"other_theme");
  ASSERT_TRUE(other.CreateFromLayout());
  // Neither layout pushes a pool: the first has no theme style, and the second defines "x" only
  // under "dark", which is not the theme in use.
  EXPECT_FALSE(app->FindStyle(L"x"));
}

TEST(StyleStack, ClassesThatNameEachOtherDoNotLoop) {
  StylePool pool;
  LayoutNode s{L"style", {}, L"", {}, L"", 1};
  // "a" names "b" as its class and "b" names "a", so resolving either one would loop if Load
  // followed the chain without stopping.
  s.children.push_back({L"class", {{L"name", L"a"}, {L"class", L"b"}, {L"show", L"0"}}, L"", {}, L"", 1});
  s.children.push_back({L"class", {{L"name", L"b"}, {L"class", L"a"}}, L"", {}, L"", 1});
  pool.Load(s);
  EXPECT_TRUE(pool.Find(L"a"));
}

}  // namespace
}  // namespace tw::ui
