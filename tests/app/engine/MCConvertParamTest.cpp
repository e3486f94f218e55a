/*
 * Checks MCConvertParam's defaults, the mapping from quality to CRF, and that a copy, by
 * constructor or by assignment, gets audio effect argument objects of its own. The copy test
 * destroys the original before reading the copies, so their effect values have to outlive it.
 */
#include "app/engine/MCConvertParam.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tw::engine;

namespace {

// Defaults keep all streams and allow stream copy, while -1 for sizes, rates, indexes and crop
// means that value is taken from the source. A mixEnd of INT64_MAX leaves the mix open-ended.
TEST(ConvertParam, DefaultsMeanAsTheSource) {
  MCConvertParam param;
  EXPECT_TRUE(param.keepVideo && param.keepAudio && param.keepSubtitles);
  EXPECT_TRUE(param.allowStreamCopy);
  EXPECT_EQ(param.quality, 2);
  EXPECT_EQ(param.width, -1);
  EXPECT_EQ(param.audioBitRate, -1.0);
  EXPECT_EQ(param.frameRateDen, 1);
  EXPECT_EQ(param.streamIndexes[1], -1);
  EXPECT_EQ(param.codecIds[0], 0);
  EXPECT_EQ(param.effects.speed, 1.0);
  EXPECT_EQ(param.effects.cropX, -1);
  EXPECT_EQ(param.effects.mixEnd, INT64_MAX);
  EXPECT_TRUE(param.effects.audioEffects.empty());
}

TEST(ConvertParam, QualityToCrf) {
  // Levels 1, 2 and 5 map to "17", "23" and "29"; zero or a negative level gives an empty string.
  EXPECT_STREQ(QualityCrf(1), "17");
  EXPECT_STREQ(QualityCrf(2), "23");
  EXPECT_STREQ(QualityCrf(5), "29");
  EXPECT_STREQ(QualityCrf(0), "");
  EXPECT_STREQ(QualityCrf(-3), "");
}

TEST(ConvertParam, CopiesOwnTheirEffectArguments) {
  auto original = std::make_unique<MCConvertParam>();
  original->container = "ipod";
  original->tags.tags[L"TITLE"] = L"t";
  IAEArg* speed = RAE::__gnrArg();
  speed->SetArg("sox_ratio", 1.5f);
  IAEArg* mix = RAE::__gnrArg();
  mix->SetArg("mix_file_name", "/tmp/x.wav");
  // The list pairs each effect id with its argument object, as the copies are expected to
  // reproduce.
  original->effects.audioEffects = {{AE_EFFECT_SPEED, speed}, {AE_EFFECT_MIXER, mix}};

  MCConvertParam copy(*original);
  MCConvertParam assigned;
  assigned = *original;
  ASSERT_EQ(copy.effects.audioEffects.size(), 2u);
  // Differing pointers show that the copy made new argument objects instead of sharing the
  // original's.
  EXPECT_NE(copy.effects.audioEffects[0].second, speed);
  EXPECT_NE(assigned.effects.audioEffects[1].second, mix);
  // The original and its effect list go away here, so every read below must come from the copies'
  // own objects.
  original.reset();

  EXPECT_EQ(copy.container, "ipod");
  EXPECT_EQ(copy.tags.tags[L"TITLE"], L"t");
  EXPECT_EQ(copy.effects.audioEffects[0].first, AE_EFFECT_SPEED);
  EXPECT_EQ(copy.effects.audioEffects[0].second->GetFloat("sox_ratio", 0), 1.5f);
  EXPECT_STREQ(assigned.effects.audioEffects[1].second->GetString("mix_file_name", ""),
               "/tmp/x.wav");

  auto& self = assigned;
  // Assigning through a reference to itself must leave both effects and their values intact.
  assigned = self;
  EXPECT_EQ(assigned.effects.audioEffects.size(), 2u);
  EXPECT_STREQ(assigned.effects.audioEffects[1].second->GetString("mix_file_name", ""),
               "/tmp/x.wav");
}

}  // namespace
