/*
 * Checks the sox speed effect on a 2-second stereo 441 Hz sine. The output length divides by the
 * ratio, the tone's frequency multiplies by it, the time ratio reads 1/ratio and the output rate
 * stays at 44100. A ratio of zero or less makes Enable fail and leaves the effect inert.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

struct SpeedCase {
  float ratio;
  double expected_seconds;  // output of 2 s at 44100 Hz
};

class SpeedTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTest, ChangesLengthAndPitchTogether) {
  const SpeedCase c = GetParam();
  EffectPtr speed = Make(AE_EFFECT_SPEED, 2, 44100, AE_SMPL_FMT_FLT,
                         [&](IAEArg* a) { a->SetArg("sox_ratio", c.ratio); });
  const std::vector<float> out = RunEffect(speed.get(), Sine(441, 0.5, 2.0, 44100, 2), 2);
  EXPECT_NEAR(static_cast<double>(out.size()) / 2 / 44100, c.expected_seconds, 0.002);
  // Played at the input rate, the tone moved by the same factor.
  EXPECT_NEAR(Frequency(out, 2, 0, 44100, 1000, out.size() / 2 - 1000), 441 * c.ratio, 2.0);
  EXPECT_FLOAT_EQ(speed->GetTimeRatio(), 1.0f / c.ratio);
  EXPECT_EQ(speed->GetOutSampleRate(), 44100);
}

// For example, ratio 1.5 gives 2 / 1.5 ≈ 1.333 s, written as 29400 frames out of 44100.
INSTANTIATE_TEST_SUITE_P(Ratios, SpeedTest,
                         testing::Values(SpeedCase{2.0f, 1.0}, SpeedCase{0.5f, 4.0},
                                         SpeedCase{1.5f, 2.0 * 29400 / 44100}));

TEST(Speed, NonPositiveRatioIsRefused) {
  for (float ratio : {0.0f, -2.0f}) {
    EffectPtr speed = Make(AE_EFFECT_SPEED, 1, 44100, AE_SMPL_FMT_S16,
                           [&](IAEArg* a) { a->SetArg("sox_ratio", ratio); });
    // After the failed Enable, pushes take 0 frames, nothing becomes available, and the time ratio
    // stays at 1.
    EXPECT_EQ(speed->Enable(true), -1) << ratio;
    std::vector<int16_t> block(100, 1000);
    uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
    EXPECT_EQ(speed->PushSamples(planes, 100, 0), 0);
    EXPECT_EQ(speed->GetAvailableSamples(), 0);
    EXPECT_FLOAT_EQ(speed->GetTimeRatio(), 1.0f);
  }
}

}  // namespace
