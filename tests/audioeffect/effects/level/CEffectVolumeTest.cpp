/*
 * Checks the volume effect. S16 samples are scaled exactly, and a ratio of 2 measures as +6.02 dB
 * by RMS. Pushes are refused before Enable and a second Enable succeeds, while an input format of
 * NONE makes Enable fail.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

TEST(Volume, HalvesSixteenBitSamples) {
  EffectPtr volume = Make(AE_EFFECT_VOLUME, 2, 44100, AE_SMPL_FMT_S16,
                          [](IAEArg* a) { a->SetArg("volume_ratio", 0.5f); });
  // 5000 stereo frames go in as 700-frame blocks, with a short last block; each sample becomes
  // 1000 × 0.5 = 500.
  const std::vector<int16_t> out = RunEffect(volume.get(), std::vector<int16_t>(2 * 5000, 1000), 2, 700);
  ASSERT_EQ(out.size(), 2u * 5000);
  for (int16_t v : out) ASSERT_EQ(v, 500);
}

TEST(Volume, DoubleAmplitudeIsSixDecibels) {
  EffectPtr volume = Make(AE_EFFECT_VOLUME, 1, 48000, AE_SMPL_FMT_FLTP,
                          [](IAEArg* a) { a->SetArg("volume_ratio", 2.0f); });
  const std::vector<float> in = Sine(1000, 0.2, 1.0, 48000, 1);
  const std::vector<float> out = RunEffect(volume.get(), in, 1);
  ASSERT_EQ(out.size(), in.size());
  // Doubling the amplitude doubles the RMS, and 20·log10(2) ≈ 6.02 dB.
  EXPECT_NEAR(Db(Rms(out, 1, 0, 0, out.size()) / Rms(in, 1, 0, 0, in.size())), 6.02, 0.05);
}

TEST(Volume, RefusesPushesWhileDisabledAndEnablingTwiceIsHarmless) {
  EffectPtr volume = Make(AE_EFFECT_VOLUME, 1, 44100, AE_SMPL_FMT_S16,
                          [](IAEArg* a) { a->SetArg("volume_ratio", 3.0f); });
  std::vector<int16_t> block(64, 100);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  // Before Enable, a push answers -1. After enabling twice, the 64 frames are taken and scaled by
  // 3: 100 becomes 300.
  EXPECT_EQ(volume->PushSamples(planes, 64, 0), -1);
  ASSERT_EQ(volume->Enable(true), 0);
  ASSERT_EQ(volume->Enable(true), 0);
  EXPECT_EQ(volume->PushSamples(planes, 64, 0), 64);
  const std::vector<int16_t> out = PullAll<int16_t>(volume.get());
  ASSERT_EQ(out.size(), 64u);
  EXPECT_EQ(out[10], 300);
}

TEST(Volume, BadFormatFailsToEnable) {
  EffectPtr volume = Make(AE_EFFECT_VOLUME, 2, 44100, AE_SMPL_FMT_NONE);
  EXPECT_LT(volume->Enable(true), 0);
}

}  // namespace
