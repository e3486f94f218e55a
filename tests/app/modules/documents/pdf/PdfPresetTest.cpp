// The settings' mapping to a Ghostscript preset and image resolution.
#include "app/modules/documents/pdf/PdfPreset.h"

#include <gtest/gtest.h>

using namespace tw::modules::documents;

namespace {

using tw::modules::documents::PdfPresetOf;

// Each row gives model, level and ratio, then the expected preset and resolution. Model 0 goes by
// level, and an unknown level such as 7 gives preset 1 at 600. Model 1 goes by the ratio in tens
// from 10 to 100, and ratios off the tens (35, 5, 0, 110) give 550. Other models give preset 0 at
// 72.
TEST(PdfPreset, EveryModelLevelAndRatioHasItsRow) {
  struct Case {
    int model, level, ratio, preset, resolution;
  } const cases[] = {
      {0, 0, 50, 1, 40},    {0, 1, 50, 1, 450},   {0, 2, 50, 0, 150},   {0, 7, 50, 1, 600},   {1, 1, 10, 0, 150},
      {1, 1, 20, 1, 600},   {1, 1, 30, 1, 550},   {1, 1, 40, 1, 500},   {1, 1, 50, 1, 450},   {1, 1, 60, 1, 400},
      {1, 1, 70, 1, 350},   {1, 1, 80, 1, 300},   {1, 1, 90, 1, 100},   {1, 1, 100, 1, 40},   {1, 1, 35, 1, 550},
      {1, 1, 5, 1, 550},    {1, 1, 0, 1, 550},    {1, 1, 110, 1, 550},  {2, 0, 10, 0, 72},    {-1, 0, 10, 0, 72},
  };
  for (const auto& c : cases) {
    const auto p = PdfPresetOf(c.model, c.level, c.ratio);
    // The message names the failing row as model/level/ratio.
    EXPECT_EQ(p.preset, c.preset) << c.model << "/" << c.level << "/" << c.ratio;
    EXPECT_EQ(p.resolution, c.resolution) << c.model << "/" << c.level << "/" << c.ratio;
  }
}

}  // namespace
