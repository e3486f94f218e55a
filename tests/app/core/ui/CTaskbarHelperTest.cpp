/*
 * Drives the shared CTaskbarHelper instance: a window is set, progress is reported as done and
 * total, and Progress() exposes the resulting indicator. Each test ends with Release() so that its
 * window does not carry over into the next test using the same instance.
 */
#include "app/core/ui/CTaskbarHelper.h"

#include <gtest/gtest.h>

using namespace tw::core;

namespace {

tw::HWND SomeWindow() { return reinterpret_cast<tw::HWND>(0x10); }

TEST(CTaskbarHelper, ShowsProgressOnlyWhileWorkRemains) {
  CTaskbarHelper& bar = CTaskbarHelper::Instance();
  bar.SetWindow(SomeWindow());
  bar.SetProgress(3, 5);
  ASSERT_NE(bar.Progress(), nullptr);
  EXPECT_TRUE(bar.Progress()->Visible());
  // 3 of 5 is shown as 0.6, and reaching the total (5 of 5) hides the indicator.
  EXPECT_DOUBLE_EQ(bar.Progress()->Value(), 0.6);
  bar.SetProgress(5, 5);
  EXPECT_FALSE(bar.Progress()->Visible());
  bar.SetProgress(1, 4);
  bar.ClearProgress();
  EXPECT_FALSE(bar.Progress()->Visible());
  bar.Release();
}

TEST(CTaskbarHelper, WithoutAWindowNothingShows) {
  CTaskbarHelper& bar = CTaskbarHelper::Instance();
  // Releasing first drops any window an earlier test left behind, so the progress is set with no
  // window at all.
  bar.Release();
  bar.SetProgress(1, 2);
  ASSERT_NE(bar.Progress(), nullptr);
  EXPECT_FALSE(bar.Progress()->Visible());
  bar.Release();
}

}  // namespace
