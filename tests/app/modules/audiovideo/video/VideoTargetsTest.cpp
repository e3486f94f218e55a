// The video page's arithmetic: target rates, expected size, mode options,
// slider positions and the run summary.
#include "app/modules/audiovideo/video/VideoTargets.h"

#include <gtest/gtest.h>

using namespace tw::modules::audiovideo;

namespace {

// Whole kilobits of the percent, times 1000: 60% of 2500 is 1500, giving 1500000; 10% of 987 is
// 98.7, cut to 98, giving 98000; zero and negative percents pass straight through.
TEST(VideoTargets, RatesFollowThePercentInWholeKilobits) {
  struct Case {
    std::int64_t percent, kbps, bps;
  } cases[] = {
      {60, 2500, 1500000}, {10, 987, 98000}, {100, 987, 987000}, {150, 2000, 3000000},  // stored percents are not limited
      {0, 2000, 0},        {-5, 2000, -100000},
  };
  for (const auto& c : cases) EXPECT_EQ(VideoTargetBps(c.percent, c.kbps), c.bps) << c.percent << "% of " << c.kbps;
}

// Rates above 128 kbps are capped at 128000; a fractional rate such as 96.5 keeps its fraction as
// 96500.
TEST(VideoTargets, AudioIsCappedAt128Kilobits) {
  EXPECT_EQ(AudioTargetBps(320), 128000);
  EXPECT_EQ(AudioTargetBps(128), 128000);
  EXPECT_EQ(AudioTargetBps(96.5), 96500);
  EXPECT_EQ(AudioTargetBps(0), 0);
}

// Both rates in bits per second times seconds over 8: (1000000 + 128000) * 10 / 8 = 1410000 bytes.
TEST(VideoTargets, ExpectedSizeCountsBothStreams) {
  EXPECT_EQ(ExpectedVideoBytes(1000000, 128000, 10), 1410000u);
  EXPECT_EQ(ExpectedVideoBytes(0, 128000, 10), 160000u);  // no video target: only the audio
  EXPECT_EQ(ExpectedVideoBytes(0, 0, 10), 0u);
}

// Modes 0..2 map to presets; any other mode gives no options at all.
TEST(VideoTargets, ModesChooseTheEncoderPreset) {
  using Options = std::map<std::string, std::string>;
  EXPECT_EQ(VideoModeOptions(0), (Options{{"preset", "veryfast"}, {"tune", "zerolatency"}}));
  EXPECT_EQ(VideoModeOptions(1), (Options{{"preset", "medium"}}));
  EXPECT_EQ(VideoModeOptions(2), (Options{{"preset", "veryslow"}, {"tune", "film"}}));
  EXPECT_TRUE(VideoModeOptions(7).empty());
}

// A negative slider value places the bubble at 0, and a zero kbps base gives position 0 instead of
// dividing by zero.
TEST(VideoTargets, SliderBubbleAndTypedRates) {
  EXPECT_EQ(SliderBubbleX(50, 226), 125);
  EXPECT_EQ(SliderBubbleX(0, 226), 0);
  EXPECT_EQ(SliderBubbleX(-3, 226), 0);
  EXPECT_EQ(SliderPosForBitrate(500000, 2000), 15);
  EXPECT_EQ(SliderPosForBitrate(9000000, 2000), 90);
  EXPECT_EQ(SliderPosForBitrate(100000, 2000), 0);
  EXPECT_EQ(SliderPosForBitrate(100000, 0), 0);
}

}  // namespace
