/*
 * Checks the effect factory across types 2 to 13. Every type comes back unconfigured, and only
 * AE_EFFECT_MIXER_MEM is multi-input. For each single-input type, an extra Enable(true) before
 * RunEffect's own must leave the output identical to enabling once.
 */
#include "tests/audioeffect/effects/EffectHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace aetest;

// The ten single-input types used by the enable-twice test.
const AEEffectType kSingleInput[] = {
    AE_EFFECT_MIXER,     AE_EFFECT_REMOVE_MUTE, AE_EFFECT_FADDING,   AE_EFFECT_SPEED,
    AE_EFFECT_VOLUME,    AE_EFFECT_SOUNTOUCH,   AE_EFFECT_WEBTRC_NS, AE_EFFECT_SPLEETER,
    AE_EFFECT_REVERSE,   AE_EFFECT_AGC};

TEST(EffectFactory, EveryTypeStartsUnconfigured) {
  for (int type = 2; type <= 13; ++type) {
    EffectPtr effect(RAE::__gnrEffect(static_cast<AEEffectType>(type)));
    ASSERT_NE(effect, nullptr) << type;
    EXPECT_EQ(effect->GetInChannels(0), 0) << type;
    EXPECT_EQ(effect->GetInSampleRate(0), 0) << type;
    EXPECT_EQ(effect->GetInSampleFmt(0), AE_SMPL_FMT_NONE) << type;
    EXPECT_EQ(effect->IsMultiInput(), type == AE_EFFECT_MIXER_MEM) << type;
  }
  // The type values 1, 14 and -1 build nothing.
  for (int type : {1, 14, -1}) EXPECT_EQ(RAE::__gnrEffect(static_cast<AEEffectType>(type)), nullptr);
}

TEST(EffectFactory, EnablingTwiceIsHarmless) {
  const std::vector<float> in = Sine(500, 0.3, 1.5, 44100, 2);
  for (AEEffectType type : kSingleInput) {
    EffectPtr once = Make(type, 2, 44100, AE_SMPL_FMT_FLT);
    const std::vector<float> expected = RunEffect(once.get(), in, 2);
    EffectPtr twice = Make(type, 2, 44100, AE_SMPL_FMT_FLT);
    twice->Enable(true);
    const std::vector<float> got = RunEffect(twice.get(), in, 2);
    EXPECT_FALSE(got.empty()) << type;
    EXPECT_EQ(got, expected) << type;
  }
}

}  // namespace
