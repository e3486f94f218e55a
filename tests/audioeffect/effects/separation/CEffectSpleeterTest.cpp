/*
 * Checks the separation effect when its TensorFlow library cannot be used. Enabling reports -1 and
 * pushed audio comes back unchanged, while mono 16-bit input at 48000 Hz keeps its channel count,
 * rate and level.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

// libtensorflow is not part of the system: the effect says so and passes the
// audio through unchanged.
TEST(Spleeter, WithoutTensorflowReportsFailureAndPassesAudioThrough) {
  EffectPtr split = Make(AE_EFFECT_SPLEETER, 2, 44100, AE_SMPL_FMT_FLT, [](IAEArg* a) {
    a->SetArg("spleeter_model_path", "/nonexistent/model");
    a->SetArg("spleeter_type", int32_t{0});
  });
  EXPECT_EQ(split->Enable(true), -1);
  const std::vector<float> in = Sine(300, 0.4, 20.0, 44100, 2);
  Push(split.get(), in, 2, 4096);
  split->Enable(false);
  // The output matches the input sample for sample once Enable(false) has released what was held.
  EXPECT_EQ(PullAll<float>(split.get()), in);
  // Reset reports the same failure.
  EXPECT_EQ(split->Reset(), -1);
}

TEST(Spleeter, MonoAtAnotherRateComesBackInItsOwnFormat) {
  EffectPtr split = Make(AE_EFFECT_SPLEETER, 1, 48000, AE_SMPL_FMT_S16);
  EXPECT_EQ(split->GetOutChannels(), 1);
  EXPECT_EQ(split->GetOutSampleRate(), 48000);
  std::vector<int16_t> in(48000 * 3);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(9000 * std::sin(i * 0.05));
  const std::vector<int16_t> out = RunEffect(split.get(), in, 1);
  EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(in.size()), 8);
  EXPECT_NEAR(Rms(out, 1, 0, 1000, 100000), Rms(in, 1, 0, 1000, 100000), 100);
}

}  // namespace
