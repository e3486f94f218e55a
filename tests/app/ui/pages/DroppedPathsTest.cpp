// A drop's paths as the pages take them.
#include "app/ui/pages/DroppedPaths.h"

#include <gtest/gtest.h>

namespace {

// An empty list gives no value, a UTF-8 path comes back as its wide form, and an empty path ends
// the list, dropping every path after it.
TEST(DroppedPaths, NoFileListIsNothingAndAnUnreadablePathEndsTheList) {
  EXPECT_FALSE(DroppedPaths({}).has_value());
  const auto two = DroppedPaths({"/m/a.wav", "/m/\xC3\xA9t\xC3\xA9.mp3"});
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(*two, (std::vector<std::wstring>{L"/m/a.wav", L"/m/\u00e9t\u00e9.mp3"}));
  const auto cut = DroppedPaths({"/m/a.wav", "", "/m/c.wav"});
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(*cut, std::vector<std::wstring>{L"/m/a.wav"});
}

}  // namespace
