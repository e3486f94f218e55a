/*
 * Checks the two-input memory mixer. MixerMem sets both inputs to mono S16 at 44100 Hz and passes
 * a block size and a flush mode. The tests check that output waits for both inputs and averages
 * them. They also check how flush mode shapes the end of the stream, that bad input indexes and
 * disabled pushes are refused, and that a chosen output format converts both inputs.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

EffectPtr MixerMem(int block, int flush_mode) {
  EffectPtr mixer = Make(AE_EFFECT_MIXER_MEM, 1, 44100, AE_SMPL_FMT_S16, [&](IAEArg* a) {
    a->SetArg("mixmem_fSize", static_cast<uint32_t>(block));
    a->SetArg("mixmem_FlushData", int32_t{flush_mode});
  });
  // Make configures only input 0, so input 1 is set here through the index argument.
  mixer->SetInChannels(1, 1);
  mixer->SetInSampleRate(44100, 1);
  mixer->SetInSampleFmt(AE_SMPL_FMT_S16, 1);
  return mixer;
}

TEST(MixerMem, MixesWhatBothInputsHold) {
  EffectPtr mixer = MixerMem(0, 2);
  EXPECT_TRUE(mixer->IsMultiInput());
  ASSERT_EQ(mixer->Enable(true), 0);
  Push(mixer.get(), std::vector<int16_t>(300, 1000), 1, 300, 0);
  EXPECT_EQ(mixer->GetAvailableSamples(), 0);
  // Only the 100 frames both inputs hold are mixed; the remaining 200 frames of input 0 stay held.
  Push(mixer.get(), std::vector<int16_t>(100, 3000), 1, 100, 1);
  const std::vector<int16_t> out = PullAll<int16_t>(mixer.get());
  ASSERT_EQ(out.size(), 100u);
  // amix weighs its two inputs equally: the sum halved.
  for (int16_t v : out) ASSERT_EQ(v, 2000);
}

// added is the number of frames that appear only after Enable(false) ends the stream.
struct FlushCase {
  int mode;
  size_t added;
};

class MixerMemFlush : public testing::TestWithParam<FlushCase> {};

TEST_P(MixerMemFlush, EndOfStreamFollowsTheMode) {
  const FlushCase c = GetParam();
  EffectPtr mixer = MixerMem(1000, c.mode);
  ASSERT_EQ(mixer->Enable(true), 0);
  Push(mixer.get(), std::vector<int16_t>(300, 1000), 1, 300, 0);
  Push(mixer.get(), std::vector<int16_t>(100, 3000), 1, 100, 1);
  // With a block size of 1000, 100 overlapping frames are not enough to emit anything.
  EXPECT_EQ(mixer->GetAvailableSamples(), 0);
  mixer->Enable(false);
  const std::vector<int16_t> out = PullAll<int16_t>(mixer.get());
  ASSERT_EQ(out.size(), c.added);
  if (c.added > 0) {
    EXPECT_EQ(out[50], 2000);
  }
  // Input 0 alone after input 1 ended, against padded silence.
  if (c.added == 300) {
    EXPECT_EQ(out[200], 500);
  }
}

// Mode 1 emits only the 100 overlapping frames. Mode 2 runs to the longer input and pads input 1
// with silence: 1000 / 2 = 500. Mode 0 emits nothing.
INSTANTIATE_TEST_SUITE_P(Modes, MixerMemFlush,
                         testing::Values(FlushCase{1, 100}, FlushCase{2, 300}, FlushCase{0, 0}));

TEST(MixerMem, WrongInputsAndDisabledPushesTakeNothing) {
  EffectPtr mixer = MixerMem(0, 2);
  std::vector<int16_t> block(10, 1);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
  // A push before Enable takes nothing. Index 2 is past the two inputs, so pushes take nothing and
  // the getters answer 0 and NONE.
  EXPECT_EQ(mixer->PushSamples(planes, 10, 0), 0);
  ASSERT_EQ(mixer->Enable(true), 0);
  EXPECT_EQ(mixer->PushSamples(planes, 10, 2), 0);
  EXPECT_EQ(mixer->GetInChannels(2), 0);
  EXPECT_EQ(mixer->GetInSampleFmt(5), AE_SMPL_FMT_NONE);
}

TEST(MixerMem, ConvertsTheSecondInputToTheOutputFormat) {
  EffectPtr mixer = Make(AE_EFFECT_MIXER_MEM, 2, 48000, AE_SMPL_FMT_FLT, [](IAEArg* a) {
    // Input 0 is float and input 1 is S16, but the output is S16. For example, 0.5 averaged with
    // silence gives 0.25, which scales to about 8192.
    a->SetArg("mixmem_Outfmt", static_cast<uint32_t>(AE_SMPL_FMT_S16));
  });
  mixer->SetInChannels(2, 1);
  mixer->SetInSampleRate(48000, 1);
  mixer->SetInSampleFmt(AE_SMPL_FMT_S16, 1);
  EXPECT_EQ(mixer->GetOutSampleFmt(), AE_SMPL_FMT_S16);
  EXPECT_EQ(mixer->GetOutChannels(), 2);
  ASSERT_EQ(mixer->Enable(true), 0);
  Push(mixer.get(), std::vector<float>(2 * 480, 0.5f), 2, 480, 0);
  Push(mixer.get(), std::vector<int16_t>(2 * 480, 0), 2, 480, 1);
  const std::vector<int16_t> out = PullAll<int16_t>(mixer.get());
  ASSERT_EQ(out.size(), 2u * 480);
  EXPECT_NEAR(out[100], 8192, 2);
}

}  // namespace
