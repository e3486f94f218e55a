// Encoders that take fewer channels than the source has.
#include "app/engine/convert/MCConvertTask.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <map>

using namespace tw::engine;

namespace {

// One second of a tone in every channel of the layout, as FLAC.
std::string Surround(const std::string& layout) {
  // Generated files are cached per layout for the whole test program, so every target reuses one
  // file per layout; a failed generation stays cached as an empty path and is not retried.
  static std::map<std::string, std::string> made;
  auto [at, fresh] = made.emplace(layout, "");
  if (fresh) {
    const std::string p = fixtures::NewFolder() + "/s" + layout + ".flac";
    if (fixtures::RunFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 -af aformat=channel_layouts=" +
                            layout + " -c:a flac " + p)) {
      at->second = p;
    }
  }
  return at->second;
}

struct Target {
  const char* ext;
  const char* codec;
};

class ManyChannels : public ::testing::TestWithParam<std::tuple<const char*, Target>> {};

TEST_P(ManyChannels, ConvertToEveryAudioFormat) {
  const auto [layout, target] = GetParam();
  const std::string in = Surround(layout);
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out." + target.ext;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, MCConvertParam{}), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, target.codec);
  EXPECT_GE(a->channels, 1);
  // The output may have fewer channels than the source, but at least one and never more than the 6
  // of 5.1 or the 8 of 7.1.
  EXPECT_LE(a->channels, std::string(layout) == "5.1" ? 6 : 8);
  // A peak above 0.02 between 0.2 and 0.8 s shows the tone survived any reduction in channels.
  EXPECT_GT(probe::AudioPeak(out, 0.2, 0.8), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManyChannels,
    ::testing::Combine(::testing::Values("5.1", "7.1"),
                       ::testing::Values(Target{"mp3", "mp3"}, Target{"mp2", "mp2"}, Target{"wma", "wmav2"},
                                         Target{"ac3", "ac3"}, Target{"m4a", "aac"}, Target{"ogg", "vorbis"},
                                         Target{"flac", "flac"}, Target{"wav", "pcm_s16le"})),
    [](const auto& info) {
      std::string name = std::string(std::get<0>(info.param)) + "_to_" + std::get<1>(info.param).ext;
      // Test names may not contain dots, so 5.1 to mp3 becomes 5_1_to_mp3.
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

}  // namespace
