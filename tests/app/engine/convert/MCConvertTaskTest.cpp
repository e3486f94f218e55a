#include "app/engine/convert/MCConvertTask.h"

#include "app/engine/convert/MCStateMachine.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace {

// 2 s of a 440 Hz tone, 44.1 kHz stereo.
std::string ToneWav() {
  static const std::string path = [] {
    const std::string p = fixtures::NewFolder() + "/tone.wav";
    return fixtures::RunFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a pcm_s16le " + p) ? p : "";
  }();
  return path;
}

struct AudioCase {
  const char* ext;
  const char* container;
  const char* codec;
};

class AudioFormats : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioFormats, ConvertsToneIntoFormat) {
  const AudioCase c = GetParam();
  const std::string in = ToneWav();
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out." + c.ext;
  MCConvertParam param;
  param.container = c.container;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  ASSERT_TRUE(o.ok);
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, c.codec);
  EXPECT_NEAR(a->lastTime - std::max(0.0, a->firstTime), 2.0, 0.15);
  // lavfi's tone peaks at 1/8, spread over two channels.
  EXPECT_GT(probe::AudioPeak(out, 0.2, 1.8), 0.07);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioFormats,
                         ::testing::Values(AudioCase{"mp3", "", "mp3"}, AudioCase{"wav", "", "pcm_s16le"},
                                           AudioCase{"ogg", "", "vorbis"}, AudioCase{"flac", "", "flac"},
                                           AudioCase{"mp2", "", "mp2"}, AudioCase{"m4a", "", "aac"},
                                           AudioCase{"m4r", "ipod", "aac"}, AudioCase{"ac3", "", "ac3"},
                                           AudioCase{"wma", "", "wmav2"}),
                         [](const auto& info) { return std::string(info.param.ext); });

TEST(MCConvertTask, VideoToMp4ReencodesBothStreams) {
  const std::string in = fixtures::Path("clip.mp4");
  ASSERT_FALSE(in.empty());
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  param.width = 160;
  param.height = 120;
  param.useHardware = false;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  const probe::Stream* v = o.Find("video");
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(v->codec, "h264");
  EXPECT_EQ(v->width, 160);
  EXPECT_EQ(v->height, 120);
  EXPECT_EQ(v->frames, 50);
  EXPECT_EQ(a->codec, "aac");
}

}  // namespace
