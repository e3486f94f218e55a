// A drop's paths as the pages take them.
#include "app/ui/pages/PageKit.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tw::ui;

namespace {

// Feeds the paths to a PageDropTarget's OnDrop and returns what its callback received; a null list
// leaves the result empty, but the callback must still run.
std::optional<std::vector<std::wstring>> Drop(const std::vector<std::string>& paths) {
  std::optional<std::vector<std::wstring>> got;
  bool called = false;
  tw::ui::PageDropTarget target(
      [&](const std::vector<std::wstring>* wide) {
        called = true;
        if (wide) got = *wide;
      },
      nullptr);
  target.OnDrop(paths);
  EXPECT_TRUE(called);
  return got;
}

// The same cases as DroppedPaths, here taken through the drop target's callback.
TEST(PageDropTarget, NoFileListIsNothingAndAnUnreadablePathEndsTheList) {
  EXPECT_FALSE(Drop({}).has_value());
  const auto two = Drop({"/m/a.wav", "/m/\xC3\xA9t\xC3\xA9.mp3"});
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(*two, (std::vector<std::wstring>{L"/m/a.wav", L"/m/\u00e9t\u00e9.mp3"}));
  const auto cut = Drop({"/m/a.wav", "", "/m/c.wav"});
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(*cut, std::vector<std::wstring>{L"/m/a.wav"});
}

}  // namespace
