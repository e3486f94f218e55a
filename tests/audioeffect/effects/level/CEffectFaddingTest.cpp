/*
 * Checks the fade effect with constant inputs, so each output is the gain times a known value.
 * Fade sets a sample-based range through time type 2, a start, an end and a direction. The tests
 * check ramp values and the frames left alone outside the range, and that output is held until the
 * whole range has arrived. They also cover a stream ending inside the range, and millisecond
 * ranges.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

EffectPtr Fade(int64_t start, int64_t end, bool in, int channels = 1) {
  return Make(AE_EFFECT_FADDING, channels, 44100, AE_SMPL_FMT_S16, [&](IAEArg* a) {
    a->SetArg("fading_time_type", int32_t{2});
    a->SetArg("fading_smpl_start", start);
    a->SetArg("fading_smpl_end", end);
    a->SetArg("fading_in", in);
  });
}

TEST(Fadding, FadeInRampsFromZero) {
  EffectPtr fade = Fade(0, 4, true);
  // The fade runs over frames 0..4 of a constant 1000 with gain i/4, so frames 0 to 3 read 0, 250,
  // 500 and 750. The 3-frame blocks make the ramp cross a block boundary.
  const std::vector<int16_t> out = RunEffect(fade.get(), std::vector<int16_t>(10, 1000), 1, 3);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 250);
  EXPECT_EQ(out[2], 500);
  EXPECT_EQ(out[3], 750);
  for (size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], 1000);
}

TEST(Fadding, FadeOutInsideTheStreamLeavesTheRestAlone) {
  EffectPtr fade = Fade(2, 6, false, 2);
  // The fade-out runs over frames 2..6 with gain 1-(i-2)/4, so frames 3 to 5 read -600, -400 and
  // -200. Frames 2, 6 and 7 keep -800, and both channels get the same gain.
  const std::vector<int16_t> out = RunEffect(fade.get(), std::vector<int16_t>(2 * 8, -800), 2, 5);
  const std::vector<int16_t> expected = {-800, -800, -800, -800, -800, -800, -600, -600,
                                         -400, -400, -200, -200, -800, -800, -800, -800};
  EXPECT_EQ(out, expected);
}

TEST(Fadding, HoldsOutputUntilTheRangeIsComplete) {
  EffectPtr fade = Fade(0, 100, true);
  ASSERT_EQ(fade->Enable(true), 0);
  std::vector<int16_t> block(30, 1000);
  std::vector<int16_t> sink(100);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  uint8_t* out[8] = {reinterpret_cast<uint8_t*>(sink.data())};
  // After 30, 60 and 90 of the 100 ramp frames nothing is ready, and PullSamples answers -2.
  for (int i = 0; i < 3; ++i) {
    fade->PushSamples(planes, 30, 0);
    EXPECT_EQ(fade->GetAvailableSamples(), 0);
    EXPECT_EQ(fade->PullSamples(out, 1), -2);
  }
  fade->PushSamples(planes, 30, 0);
  // All 120 frames are released together once the range is complete. For example, sink[50] = 1000
  // × 50/100 = 500.
  EXPECT_EQ(fade->GetAvailableSamples(), 120);
  EXPECT_EQ(fade->PullSamples(out, 100), 100);
  EXPECT_EQ(sink[50], 500);
}

TEST(Fadding, StreamEndingInsideTheRangeIsFadedOverWhatArrived) {
  EffectPtr fade = Fade(0, 1000, true);
  // Only 10 frames arrive for a 1000-frame range, so the ramp is stretched over them: out[i] =
  // 100·i.
  const std::vector<int16_t> out = RunEffect(fade.get(), std::vector<int16_t>(10, 1000), 1);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[5], 500);
  EXPECT_EQ(out[9], 900);
}

TEST(Fadding, MillisecondRangeAndUnknownTimeType) {
  // With no time type set, the millisecond arguments apply. At 1000 Hz they cover frames 10..30,
  // so frame 9 is untouched, frame 10 reads 0, frame 20 reads 0.5 and frame 30 reads 1.
  EffectPtr ms = Make(AE_EFFECT_FADDING, 1, 1000, AE_SMPL_FMT_FLT, [](IAEArg* a) {
    a->SetArg("fading_ms_start", int32_t{10});
    a->SetArg("fading_ms_duration", int32_t{20});
  });
  std::vector<float> out = RunEffect(ms.get(), std::vector<float>(40, 1.0f), 1);
  ASSERT_EQ(out.size(), 40u);
  EXPECT_FLOAT_EQ(out[9], 1.0f);
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  EXPECT_FLOAT_EQ(out[20], 0.5f);
  EXPECT_FLOAT_EQ(out[30], 1.0f);

  EffectPtr none = Make(AE_EFFECT_FADDING, 1, 1000, AE_SMPL_FMT_FLT,
                        [](IAEArg* a) { a->SetArg("fading_time_type", int32_t{7}); });
  out = RunEffect(none.get(), std::vector<float>(40, 1.0f), 1);
  EXPECT_EQ(out, std::vector<float>(40, 1.0f));
}

}  // namespace
