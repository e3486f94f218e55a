/*
 * Checks the SBSMS tempo and pitch effect by running sine tones through it and measuring the
 * length, frequency and level of the output. Sbsms builds the effect from a tempo and a pitch
 * factor. A tempo of 2 halves the length, a pitch of 1.5 moves 400 Hz to 600 Hz, and non-positive
 * factors make Enable fail.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

EffectPtr Sbsms(float tempo, float pitch, int channels = 2, int rate = 44100,
                AESmplFmt fmt = AE_SMPL_FMT_FLT) {
  return Make(AE_EFFECT_SBSMS, channels, rate, fmt, [&](IAEArg* a) {
    a->SetArg("sbsms_tempo", tempo);
    a->SetArg("sbsms_pitch", pitch);
  });
}

TEST(Sbsms, TempoTwoHalvesTheLengthExactly) {
  EffectPtr sbsms = Sbsms(2.0f, 1.0f);
  const std::vector<float> in = Sine(440, 0.5, 10.0, 44100, 2);
  const std::vector<float> out = RunEffect(sbsms.get(), in, 2, 4096);
  EXPECT_EQ(out.size(), in.size() / 2);
  const size_t frames = out.size() / 2;
  EXPECT_NEAR(Frequency(out, 2, 0, 44100, frames / 4, frames * 3 / 4), 440, 5);
  // GetTimeRatio is the inverse of the tempo: 1 / 2 = 0.5.
  EXPECT_FLOAT_EQ(sbsms->GetTimeRatio(), 0.5f);
}

TEST(Sbsms, PitchMovesTheToneAndKeepsTheLength) {
  EffectPtr sbsms = Sbsms(1.0f, 1.5f);
  const std::vector<float> in = Sine(400, 0.5, 4.0, 44100, 2);
  const std::vector<float> out = RunEffect(sbsms.get(), in, 2, 4096);
  EXPECT_EQ(out.size(), in.size());
  const size_t frames = out.size() / 2;
  EXPECT_NEAR(Frequency(out, 2, 0, 44100, frames / 4, frames * 3 / 4), 600, 8);
}

TEST(Sbsms, SmallPushesNeverStarveTheEngine) {
  // Input arriving in small blocks must not be padded with silence inside
  // the stream: every stretch of the output keeps the tone's level.
  EffectPtr sbsms = Sbsms(1.0f, 1.0f);
  const std::vector<float> in = Sine(440, 0.5, 5.0, 44100, 2);
  // Blocks of 97 frames, far smaller than the 4096 used elsewhere.
  const std::vector<float> out = RunEffect(sbsms.get(), in, 2, 97);
  ASSERT_EQ(out.size(), in.size());
  const double level = Rms(in, 2, 0, 0, in.size() / 2);
  // Uses windows of 4410 frames (0.1 s) and skips the first and last windows. Each window must
  // stay within 20 % of the input's level.
  for (size_t at = 4410; at + 4410 < out.size() / 2; at += 4410) {
    EXPECT_NEAR(Rms(out, 2, 0, at, at + 4410), level, level * 0.2) << "at " << at;
  }
}

TEST(Sbsms, NonPositiveFactorsAreRefused) {
  for (auto [tempo, pitch] : {std::pair{-3.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, -2.0f}}) {
    EffectPtr sbsms = Sbsms(tempo, pitch);
    EXPECT_EQ(sbsms->Enable(true), -1);
    std::vector<float> block(200, 0.1f);
    uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
    // The refused effect still answers 0 to a push, and nothing is available after Enable(false).
    EXPECT_EQ(sbsms->PushSamples(planes, 100, 0), 0);
    sbsms->Enable(false);
    EXPECT_EQ(sbsms->GetAvailableSamples(), 0);
  }
}

TEST(Sbsms, MonoSixteenBitAtAnotherRate) {
  EffectPtr sbsms = Sbsms(0.5f, 1.0f, 1, 22050, AE_SMPL_FMT_S16);
  EXPECT_EQ(sbsms->GetOutChannels(), 1);
  EXPECT_EQ(sbsms->GetOutSampleFmt(), AE_SMPL_FMT_S16);
  std::vector<int16_t> in(22050 * 2);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
  const std::vector<int16_t> out = RunEffect(sbsms.get(), in, 1);
  // A tempo of 0.5 doubles the length: 44100 frames in give about 88200 out.
  EXPECT_NEAR(static_cast<double>(out.size()) / in.size(), 2.0, 0.01);
}

}  // namespace
