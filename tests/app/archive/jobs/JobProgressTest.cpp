/*
 * Checks that the shown percent of JobProgress never drops, stays at 99 after a full advance and
 * reaches 100 only after Finish.
 */
#include "app/archive/jobs/JobProgress.h"

#include <gtest/gtest.h>

using namespace tw::archive;

TEST(JobProgressTest, NeverGoesBackAndHoldsBelowHundredUntilFinished) {
  JobProgress progress;
  progress.Advance(40);
  progress.Advance(30);
  EXPECT_EQ(progress.Shown(), 40);
  progress.Advance(100);
  EXPECT_EQ(progress.Shown(), 99);
  progress.Finish();
  EXPECT_EQ(progress.Shown(), 100);
}
