/*
 * Checks silence removal by counting the frames that survive a signal with a quiet stretch between
 * sounding blocks. Each case runs with 7-frame and 1000-frame pushes, so the result must not
 * depend on where block boundaries fall. A stereo float case checks that a frame counts as quiet
 * only when every channel is quiet.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

// Sound, a silent run of `gap` frames, sound, and `tail` silent frames.
std::vector<int16_t> WithGap(int gap, int tail) {
  // The gap uses the value 3, which the expected counts treat as silent.
  std::vector<int16_t> s(100, 2000);
  s.insert(s.end(), static_cast<size_t>(gap), 3);
  s.insert(s.end(), 100, -2000);
  s.insert(s.end(), static_cast<size_t>(tail), 0);
  return s;
}

// For example, {21, 0, 221} keeps 100 + 21 + 100 frames, {22, 0, 200} drops the gap, {5, 21, 226}
// keeps the short tail and {5, 40, 205} drops the long one.
struct GapCase {
  int gap;
  int tail;
  size_t expected;
};

class RemoveMuteTest : public testing::TestWithParam<GapCase> {};

TEST_P(RemoveMuteTest, DropsRunsOfHalfAMillisecondOrMore) {
  const GapCase c = GetParam();
  for (int block : {7, 1000}) {
    EffectPtr effect = Make(AE_EFFECT_REMOVE_MUTE, 1, 44100, AE_SMPL_FMT_S16);
    const std::vector<int16_t> out = RunEffect(effect.get(), WithGap(c.gap, c.tail), 1, block);
    EXPECT_EQ(out.size(), c.expected) << "gap " << c.gap << " block " << block;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), 2000);
  }
}

// 44100 Hz: the limit is 22 frames.
INSTANTIATE_TEST_SUITE_P(Gaps, RemoveMuteTest,
                         testing::Values(GapCase{21, 0, 221}, GapCase{22, 0, 200},
                                         GapCase{500, 0, 200}, GapCase{5, 21, 226},
                                         GapCase{5, 40, 205}));

TEST(RemoveMute, FloatStereoNeedsBothChannelsQuiet) {
  EffectPtr effect = Make(AE_EFFECT_REMOVE_MUTE, 2, 48000, AE_SMPL_FMT_FLT);
  std::vector<float> s;
  for (int i = 0; i < 50; ++i) s.insert(s.end(), {0.5f, 0.5f});
  // The left channel is quiet here, but the right channel sounds, so these 100 frames are kept.
  for (int i = 0; i < 100; ++i) s.insert(s.end(), {0.0001f, 0.2f});  // right channel sounds
  for (int i = 0; i < 100; ++i) s.insert(s.end(), {0.0001f, -0.0001f});  // silent
  for (int i = 0; i < 50; ++i) s.insert(s.end(), {0.5f, 0.5f});
  const std::vector<float> out = RunEffect(effect.get(), s, 2, 64);
  // 50 + 100 + 50 frames survive; only the 100 frames quiet on both channels are dropped.
  EXPECT_EQ(out.size(), 2u * 200);
}

}  // namespace
