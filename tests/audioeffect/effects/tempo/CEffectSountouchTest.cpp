/*
 * Checks the SoundTouch effect over pairs of tempo and pitch factors. For each case it compares
 * the output length, the tone's frequency and GetTimeRatio with that case's expectations. A factor
 * of 0 or -1 leaves its side unchanged, as the cases with ratio 1.0 show.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

// length_ratio is output size over input size, frequency_ratio scales the 440 Hz tone, and
// time_ratio is what GetTimeRatio must report.
struct TouchCase {
  float tempo;
  float pitch;
  double length_ratio;
  double frequency_ratio;
  float time_ratio;
};

class SountouchTest : public testing::TestWithParam<TouchCase> {};

TEST_P(SountouchTest, TempoOrPitch) {
  const TouchCase c = GetParam();
  EffectPtr touch = Make(AE_EFFECT_SOUNTOUCH, 2, 44100, AE_SMPL_FMT_FLT, [&](IAEArg* a) {
    a->SetArg("st_tempo", c.tempo);
    a->SetArg("st_pitch", c.pitch);
  });
  const std::vector<float> in = Sine(440, 0.5, 4.0, 44100, 2);
  const std::vector<float> out = RunEffect(touch.get(), in, 2, 4096);
  EXPECT_NEAR(static_cast<double>(out.size()) / in.size(), c.length_ratio, 0.01);
  const size_t frames = out.size() / 2;
  EXPECT_NEAR(Frequency(out, 2, 1, 44100, frames / 4, frames * 3 / 4), 440 * c.frequency_ratio,
              440 * c.frequency_ratio * 0.01);
  EXPECT_FLOAT_EQ(touch->GetTimeRatio(), c.time_ratio);
}

INSTANTIATE_TEST_SUITE_P(Factors, SountouchTest,
                         testing::Values(TouchCase{2.0f, -1.0f, 0.5, 1.0, 0.5f},
                                         TouchCase{0.8f, -1.0f, 1.25, 1.0, 1.25f},
                                         TouchCase{-1.0f, 2.0f, 1.0, 2.0, 1.0f},
                                         TouchCase{1.25f, 2.0f, 0.8, 1.0, 0.8f},
                                         TouchCase{0.0f, 0.0f, 1.0, 1.0, 1.0f}));

TEST(Sountouch, MonoSixteenBitStaysMonoSixteenBit) {
  EffectPtr touch = Make(AE_EFFECT_SOUNTOUCH, 1, 22050, AE_SMPL_FMT_S16,
                         [](IAEArg* a) { a->SetArg("st_tempo", 1.5f); });
  EXPECT_EQ(touch->GetOutChannels(), 1);
  EXPECT_EQ(touch->GetOutSampleRate(), 22050);
  EXPECT_EQ(touch->GetOutSampleFmt(), AE_SMPL_FMT_S16);
  std::vector<int16_t> in(22050 * 3);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
  const std::vector<int16_t> out = RunEffect(touch.get(), in, 1);
  EXPECT_NEAR(static_cast<double>(out.size()) / in.size(), 1 / 1.5, 0.01);
  // Frames 5000 to 40000 avoid the stream's start and stay inside the shortened output of about
  // 44100 frames.
  EXPECT_NEAR(Rms(out, 1, 0, 5000, 40000), Rms(in, 1, 0, 5000, 40000), 600);
}

TEST(Sountouch, PushesBeforeEnableTakeNothing) {
  EffectPtr touch = Make(AE_EFFECT_SOUNTOUCH, 2, 44100, AE_SMPL_FMT_FLT);
  std::vector<float> block(200, 0.1f);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  // Before Enable, a push takes no samples and answers 0 rather than -1.
  EXPECT_EQ(touch->PushSamples(planes, 100, 0), 0);
  EXPECT_EQ(touch->GetAvailableSamples(), 0);
}

}  // namespace
