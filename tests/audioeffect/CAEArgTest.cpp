/*
 * Exercises the argument store IAEArg returned by RAE::__gnrArg. It holds typed scalar values and
 * typed arrays keyed by name, read back through typed getters that fall back to a caller-supplied
 * default. Every store is held in an ArgPtr, so it is released through RAE::__releaseArg when the
 * test ends. The last test checks that an effect's own store keeps values copied into it after the
 * source is freed.
 */
#include "audioeffect/include/twAudioEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct ArgDeleter {
  // __releaseArg takes the pointer's address, so the deleter passes the address of its own
  // parameter copy.
  void operator()(IAEArg* arg) const { RAE::__releaseArg(&arg); }
};
using ArgPtr = std::unique_ptr<IAEArg, ArgDeleter>;

ArgPtr NewArg() { return ArgPtr(RAE::__gnrArg()); }

TEST(ArgStore, ScalarsReadBackByTheirOwnType) {
  ArgPtr arg = NewArg();
  // A missing key answers the default given.
  EXPECT_EQ(arg->GetInt("n", -3), -3);
  arg->SetArg("n", int32_t{7});
  arg->SetArg("u", uint32_t{0xFFFFFFF0u});
  arg->SetArg("l", int64_t{-5'000'000'000});
  arg->SetArg("ul", uint64_t{1} << 63);
  arg->SetArg("f", 0.25f);
  arg->SetArg("b", true);
  arg->SetArg("s", "first");
  EXPECT_EQ(arg->GetInt("n", 0), 7);
  EXPECT_EQ(arg->GetUInt("u", 0), 0xFFFFFFF0u);
  EXPECT_EQ(arg->GetInt64("l", 0), -5'000'000'000);
  EXPECT_EQ(arg->GetUInt64("ul", 0), uint64_t{1} << 63);
  EXPECT_EQ(arg->GetFloat("f", 0), 0.25f);
  EXPECT_TRUE(arg->GetBool("b", false));
  EXPECT_STREQ(arg->GetString("s", nullptr), "first");
  arg->SetArg("s", "second");
  EXPECT_STREQ(arg->GetString("s", nullptr), "second");
  arg->SetArg("n", 2.5f);  // a key takes the type last written
  EXPECT_EQ(arg->GetFloat("n", 0), 2.5f);
}

TEST(ArgStore, GetterOfAnotherTypeAnswersTheDefault) {
  ArgPtr arg = NewArg();
  arg->SetArg("f", 1.5f);
  arg->SetArg("n", int32_t{9});
  arg->SetArg("s", "text");
  // Getters match on the stored type only. There is no conversion between int, float, 64-bit,
  // unsigned, bool or string, so a mismatch answers the default.
  EXPECT_EQ(arg->GetInt("f", -1), -1);  // never the float's bit pattern
  EXPECT_EQ(arg->GetInt64("n", -1), -1);
  EXPECT_EQ(arg->GetUInt("n", 4u), 4u);
  EXPECT_EQ(arg->GetString("n", "def"), std::string("def"));
  EXPECT_EQ(arg->GetInt("s", -1), -1);
  EXPECT_FALSE(arg->GetBool("n", false));
}

TEST(ArgStore, ArraysHoldOneTypeAndShiftOnRemoval) {
  ArgPtr arg = NewArg();
  arg->AddArrayArg("a", int32_t{1});
  // An array's type is fixed by its first element, so the float is dropped and the size stays 1.
  arg->AddArrayArg("a", 2.0f);  // another type is ignored
  EXPECT_EQ(arg->GetArraySize("a"), 1);
  arg->AddArrayArg("a", int32_t{2});
  arg->AddArrayArg("a", int32_t{3});
  // An index past the end, or a getter of the wrong element type, answers the default.
  EXPECT_EQ(arg->GetArrayInt("a", 5, -1), -1);
  EXPECT_EQ(arg->GetArrayFloat("a", 0, -1.0f), -1.0f);
  // Removing at an out-of-range index changes nothing. Removing index 0 shifts the rest down, so 2
  // and 3 move to indexes 0 and 1.
  arg->RemoveArrayAt("a", 5);
  EXPECT_EQ(arg->GetArraySize("a"), 3);
  arg->RemoveArrayAt("a", 0);
  EXPECT_EQ(arg->GetArraySize("a"), 2);
  EXPECT_EQ(arg->GetArrayInt("a", 0, -1), 2);
  EXPECT_EQ(arg->GetArrayInt("a", 1, -1), 3);
  arg->RemoveArray("a");
  EXPECT_EQ(arg->GetArraySize("a"), 0);
  EXPECT_EQ(arg->GetArraySize("never"), 0);

  arg->AddArrayArg("names", "x");
  arg->AddArrayArg("names", "y");
  EXPECT_STREQ(arg->GetArrayString("names", 1, nullptr), "y");
  EXPECT_EQ(arg->GetArrayString("names", 2, nullptr), nullptr);
}

TEST(ArgStore, ScalarAndArrayUnderOneKeyAreIndependent) {
  ArgPtr arg = NewArg();
  arg->SetArg("k", int32_t{5});
  // Scalars and arrays live apart, so the same key can name both, and removing the array leaves
  // the scalar in place.
  arg->AddArrayArg("k", int32_t{6});
  EXPECT_EQ(arg->GetInt("k", 0), 5);
  EXPECT_EQ(arg->GetArrayInt("k", 0, 0), 6);
  arg->RemoveArray("k");
  EXPECT_EQ(arg->GetInt("k", 0), 5);
}

TEST(ArgStore, CopyIsDeepAndOutlivesItsSource) {
  ArgPtr target = NewArg();
  target->SetArg("old", int32_t{1});
  const char* copied = nullptr;
  {
    ArgPtr source = NewArg();
    source->SetArg("mix_file_name", "/tmp/a b.wav");
    source->AddArrayArg("list", "one");
    source->SetArg("sox_ratio", 1.5f);
    target->CopyFrom(source.get());
    copied = target->GetString("mix_file_name", nullptr);
    // The copied string lives at a different address from the source's, so it stays readable after
    // the source is released at the end of the block.
    ASSERT_NE(copied, source->GetString("mix_file_name", nullptr));
  }
  EXPECT_STREQ(copied, "/tmp/a b.wav");
  EXPECT_STREQ(target->GetArrayString("list", 0, nullptr), "one");
  EXPECT_EQ(target->GetFloat("sox_ratio", 0), 1.5f);
  EXPECT_EQ(target->GetInt("old", -1), -1);  // replaced, not merged

  // Copying from itself and copying from nullptr both leave the contents unchanged.
  target->CopyFrom(target.get());
  EXPECT_STREQ(target->GetString("mix_file_name", nullptr), "/tmp/a b.wav");
  target->CopyFrom(nullptr);
  EXPECT_EQ(target->GetFloat("sox_ratio", 0), 1.5f);
}

TEST(ArgStore, EffectStoreTakesACopy) {
  ArgPtr arg = NewArg();
  arg->SetArg("smplr_out", int32_t{22050});
  IAEEffect* effect = RAE::__gnrEffect(AE_EFFECT_RSMPL);
  effect->GetArg()->CopyFrom(arg.get());
  // The caller's store is freed before the rate is read, so the 22050 output rate must come from
  // the effect's own copy.
  arg.reset();
  effect->SetInSampleRate(44100, 0);
  EXPECT_EQ(effect->GetOutSampleRate(), 22050);
  RAE::__releaseEffect(&effect);
}

}  // namespace
