// Strength to picture quality and zip level, and settings to strength.
#include <gtest/gtest.h>

#include "app/modules/documents/office/OfficeStrength.h"

using namespace tw::modules::documents;

namespace {

// Rows give strength, PNG quality, JPEG quality and zip level. The two qualities agree except at
// 100 (0 against 1). Quality climbs about 0.7 per point of lost strength (50 gives 35, 10 gives
// 62). The level is 0 below 10, then steps 1, 3, 5, 7, 9 (29 gives 1, 30 gives 3).
TEST(OfficeStrength, QualityAndLevelByStrength) {
  struct Row {
    int strength, png, jpeg, level;
  };
  for (const Row r : {Row{100, 0, 1, 9}, Row{90, 7, 7, 9}, Row{70, 21, 21, 7}, Row{50, 35, 35, 5}, Row{30, 48, 48, 3},
                      Row{10, 62, 62, 1}, Row{1, 69, 69, 0}, Row{9, 63, 63, 0}, Row{29, 49, 49, 1}}) {
    SCOPED_TRACE(r.strength);
    EXPECT_EQ(OfficePictureQuality(r.strength, true), r.png);
    EXPECT_EQ(OfficePictureQuality(r.strength, false), r.jpeg);
    EXPECT_EQ(OfficeZipLevel(r.strength), r.level);
  }
}

// Model 0 maps level 0, 1, 2 to 100, 50, 10 and level 7 to 50. Model 1 uses the ratio whatever the
// level, with 0 or 101 falling back to 50. Model 2 gives 50.
TEST(OfficeStrength, FromSettings) {
  struct Row {
    int model, level, ratio, strength;
  };
  for (const Row r : {Row{0, 0, 50, 100}, Row{0, 1, 50, 50}, Row{0, 2, 50, 10}, Row{0, 7, 50, 50}, Row{1, 1, 1, 1},
                      Row{1, 1, 100, 100}, Row{1, 0, 73, 73}, Row{1, 1, 0, 50}, Row{1, 1, 101, 50}, Row{2, 0, 80, 50}}) {
    SCOPED_TRACE(testing::Message() << r.model << "/" << r.level << "/" << r.ratio);
    EXPECT_EQ(OfficeStrengthFromSettings(r.model, r.level, r.ratio), r.strength);
  }
}

}  // namespace
