#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace aetest;

// Stationary white noise of the given level on every channel, plus a tone of
// `tone` amplitude on channel 0 from the middle on.
std::vector<float> NoiseAndTone(double seconds, int rate, int channels, double noise, double tone) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  const int frames = static_cast<int>(seconds * rate);
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      float v = static_cast<float>(noise) * uniform(random);
      if (c == 0 && i >= frames / 2) v += static_cast<float>(tone * std::sin(2 * M_PI * 440 * i / rate));
      s[static_cast<size_t>(i) * channels + c] = v;
    }
  }
  return s;
}

TEST(WebtrcNs, ReducesStationaryNoiseAndKeepsTheTone) {
  EffectPtr ns = Make(AE_EFFECT_WEBTRC_NS, 2, 44100, AE_SMPL_FMT_FLT,
                      [](IAEArg* a) { a->SetArg("webrtc_ns_level", int32_t{2}); });
  const std::vector<float> in = NoiseAndTone(6.0, 44100, 2, 0.05, 0.5);
  const std::vector<float> out = RunEffect(ns.get(), in, 2);
  EXPECT_EQ(ns->GetOutChannels(), 2);
  EXPECT_EQ(ns->GetOutSampleRate(), 44100);
  // Every frame comes out once the stream has ended (converter delays aside).
  EXPECT_NEAR(static_cast<double>(out.size()) / 2, 6.0 * 44100, 64);
  // Noise alone, after the suppressor has learnt it: at least 10 dB less.
  const double noise_in = Rms(in, 2, 1, 44100 * 2, 44100 * 3);
  const double noise_out = Rms(out, 2, 1, 44100 * 2, 44100 * 3);
  EXPECT_LT(Db(noise_out / noise_in), -10.0);
  // The tone stands out of the noise better than before.
  const double snr_in = Db(Rms(in, 2, 0, 44100 * 4, 44100 * 5) / noise_in);
  const double snr_out = Db(Rms(out, 2, 0, 44100 * 4, 44100 * 5) / noise_out);
  EXPECT_GT(snr_out, snr_in + 6.0);
}

TEST(WebtrcNs, HeldFramesComeOutAtTheEnd) {
  EffectPtr ns = Make(AE_EFFECT_WEBTRC_NS, 1, 16000, AE_SMPL_FMT_S16);
  ASSERT_EQ(ns->Enable(true), 0);
  Push(ns.get(), std::vector<int16_t>(1000, 100), 1, 1000);
  // Whole blocks only, and always some held back for the next push.
  EXPECT_EQ(ns->GetAvailableSamples(), 960);
  ns->Enable(false);
  EXPECT_EQ(ns->GetAvailableSamples(), 1000);
}

TEST(WebtrcNs, DoesNothingUntilEnabled) {
  EffectPtr ns = Make(AE_EFFECT_WEBTRC_NS, 1, 16000, AE_SMPL_FMT_S16);
  std::vector<int16_t> block(400, 5);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  EXPECT_EQ(ns->PushSamples(planes, 400, 0), -1);
  EXPECT_EQ(ns->GetAvailableSamples(), 0);
  ns->Enable(false);
  EXPECT_EQ(ns->GetAvailableSamples(), 0);
}

TEST(WebtrcNs, UnknownLevelFailsToEnable) {
  EffectPtr ns = Make(AE_EFFECT_WEBTRC_NS, 2, 44100, AE_SMPL_FMT_FLT,
                      [](IAEArg* a) { a->SetArg("webrtc_ns_level", int32_t{7}); });
  EXPECT_EQ(ns->Enable(true), -1);
  std::vector<float> block(400, 0.1f);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  EXPECT_EQ(ns->PushSamples(planes, 200, 0), -1);
}

}  // namespace
