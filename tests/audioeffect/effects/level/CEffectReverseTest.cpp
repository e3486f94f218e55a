/*
 * Checks that the reverse effect holds the whole stream until it ends and then hands the frames
 * back last-first. The channel order within each frame stays as it was.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

TEST(Reverse, HandsTheStreamOnBackwardsAtItsEnd) {
  EffectPtr reverse = Make(AE_EFFECT_REVERSE, 2, 44100, AE_SMPL_FMT_S16);
  ASSERT_EQ(reverse->Enable(true), 0);
  std::vector<int16_t> in = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5};
  // Five stereo frames are pushed two frames at a time. Nothing is available until Enable(false)
  // ends the stream.
  Push(reverse.get(), in, 2, 2);
  EXPECT_EQ(reverse->GetAvailableSamples(), 0);
  reverse->Enable(false);
  EXPECT_EQ(PullAll<int16_t>(reverse.get()),
            (std::vector<int16_t>{5, -5, 4, -4, 3, -3, 2, -2, 1, -1}));
}

TEST(Reverse, PlanarLongStreamAndSingleFrame) {
  EffectPtr one = Make(AE_EFFECT_REVERSE, 1, 8000, AE_SMPL_FMT_DBL);
  EXPECT_EQ(RunEffect(one.get(), std::vector<double>{0.25}, 1), std::vector<double>{0.25});

  // Longer than the one-second pieces the output is handed on in.
  EffectPtr mono = Make(AE_EFFECT_REVERSE, 1, 1000, AE_SMPL_FMT_S32P);
  // 2500 frames at 1000 Hz span pieces of 1000, 1000 and 500 frames, and the reversal must run
  // across those pieces.
  std::vector<int32_t> in(2500);
  for (int i = 0; i < 2500; ++i) in[i] = i;
  const std::vector<int32_t> out = RunEffect(mono.get(), in, 1, 300);
  ASSERT_EQ(out.size(), in.size());
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(out[i], 2499 - i);
}

}  // namespace
