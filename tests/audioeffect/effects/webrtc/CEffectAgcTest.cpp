/*
 * Checks the AGC effect. In each mode and rate, a quiet tone must gain at least 3 dB without
 * leaking into a silent channel. The fixed gain must count in mode 0, and the flush switch decides
 * whether a partial final block comes out. Mode 9 makes Enable and later pushes fail.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

// fixed becomes agc_FixdValue, the fixed gain; flush sets whether held frames are released at the
// end.
EffectPtr Agc(uint32_t mode, int channels, int rate, bool flush = true, uint32_t fixed = 0) {
  return Make(AE_EFFECT_AGC, channels, rate, AE_SMPL_FMT_FLT, [&](IAEArg* a) {
    a->SetArg("agc_type", mode);
    a->SetArg("agc_FixdValue", fixed);
    a->SetArg("agc_FlushData", flush);
  });
}

struct AgcCase {
  uint32_t mode;
  int rate;
};

class AgcTest : public testing::TestWithParam<AgcCase> {};

TEST_P(AgcTest, RaisesAQuietToneOnItsOwnChannelOnly) {
  const AgcCase c = GetParam();
  EffectPtr agc = Agc(c.mode, 2, c.rate, true, 12);
  // A tone at -30 dBFS on the left, silence on the right.
  std::vector<float> in = Sine(440, 0.0316, 4.0, c.rate, 2);
  for (size_t i = 1; i < in.size(); i += 2) in[i] = 0.0f;
  const std::vector<float> out = RunEffect(agc.get(), in, 2);
  EXPECT_EQ(agc->GetOutChannels(), 2);
  ASSERT_GT(out.size(), in.size() * 9 / 10);
  const size_t frames = in.size() / 2;
  // Measured over the last quarter, after the control has had three seconds to adapt.
  const double gain = Db(Rms(out, 2, 0, frames * 3 / 4, frames) / Rms(in, 2, 0, frames * 3 / 4, frames));
  EXPECT_GT(gain, 3.0);
  // Each channel has its own control: the right one does not take the left's sound.
  EXPECT_LT(Rms(out, 2, 1, frames / 2, frames), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Modes, AgcTest,
                         testing::Values(AgcCase{0, 44100}, AgcCase{2, 44100}, AgcCase{3, 22050},
                                         AgcCase{2, 8000}));

TEST(Agc, FixedGainOfTheUnchangedModeCounts) {
  const std::vector<float> in = Sine(440, 0.0316, 3.0, 16000, 1);
  EffectPtr none = Agc(0, 1, 16000, true, 0);
  EffectPtr twelve = Agc(0, 1, 16000, true, 12);
  const std::vector<float> flat = RunEffect(none.get(), in, 1);
  const std::vector<float> raised = RunEffect(twelve.get(), in, 1);
  // Frames 32000 to 48000 are the last second at 16000 Hz.
  EXPECT_GT(Db(Rms(raised, 1, 0, 32000, 48000) / Rms(flat, 1, 0, 32000, 48000)), 3.0);
}

TEST(Agc, FlushSwitchDecidesOverTheHeldFrames) {
  std::vector<float> in = Sine(440, 0.1, 1.0, 16000, 1);
  in.resize(in.size() - 100);  // not a whole number of blocks
  EffectPtr keep = Agc(2, 1, 16000, true);
  EXPECT_EQ(RunEffect(keep.get(), in, 1).size(), in.size());
  EffectPtr drop = Agc(2, 1, 16000, false);
  // Without flush, only whole 160-frame blocks come out: 15900 input frames make 99 blocks, which
  // is 15840 frames.
  EXPECT_EQ(RunEffect(drop.get(), in, 1).size(), in.size() / 160 * 160);
}

TEST(Agc, UnknownModeFailsAndPushesAreRefused) {
  EffectPtr agc = Agc(9, 2, 44100);
  EXPECT_EQ(agc->Enable(true), -1);
  std::vector<float> block(400, 0.1f);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  EXPECT_EQ(agc->PushSamples(planes, 200, 0), -1);
}

}  // namespace
