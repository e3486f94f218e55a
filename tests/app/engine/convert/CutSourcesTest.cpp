// Sources cut short, as a broken download or a stopped copy leaves them:
// where the header states the whole length, a conversion that reads only
// the first half is no success; sources that state no length convert what
// they hold, and whole files always pass.
#include "app/engine/MCError.h"
#include "app/engine/convert/MCConvertTask.h"
#include "tests/app/engine/MediaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace tw::engine;

namespace {

constexpr const char* kTone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 ";
constexpr const char* kClip =
    "-f lavfi -i testsrc=duration=6:size=160x120:rate=25 -f lavfi -i sine=sample_rate=48000:duration=6 ";

struct CutCase {
  const char* name;
  const char* make;  // ffmpeg arguments before the output path
  bool half;         // cut to half its size
  bool damaged;      // the conversion must refuse it
};

class CutSources : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutSources, FailAsDamagedOnlyWhereTheHeaderStatesMore) {
  const CutCase c = GetParam();
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/" + c.name;
  ASSERT_TRUE(fixtures::RunFfmpeg(std::string(c.make) + in));
  if (c.half) std::filesystem::resize_file(in, std::filesystem::file_size(in) / 2);
  const std::string out = folder + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  MCConvertTask task;
  const int result = task.Convert(in, out, param);
  if (c.damaged) {
    EXPECT_NE(result, 0);
    EXPECT_EQ(MCErrorCause(task.GetError()), tw::core::FailCause::Damaged) << task.GetError().message;
    EXPECT_FALSE(std::filesystem::exists(out));
  } else {
    EXPECT_EQ(result, 0) << task.GetError().where << " " << task.GetError().message;
    EXPECT_TRUE(std::filesystem::exists(out));
  }
}

const std::string kWav = std::string(kTone) + "-c:a pcm_s16le ";
const std::string kAiff = std::string(kTone);
const std::string kFlac = std::string(kTone);
const std::string kMkv = std::string(kClip) + "-c:v libx264 -c:a aac ";
const std::string kWebm = std::string(kClip) + "-c:v libvpx-vp9 -deadline realtime -c:a libopus ";
const std::string kAdts = std::string(kTone) + "-c:a aac -f adts ";
const std::string kMp3 = std::string(kTone) + "-c:a libmp3lame -write_xing 0 ";

INSTANTIATE_TEST_SUITE_P(
    Table, CutSources,
    ::testing::Values(CutCase{"cut.wav", kWav.c_str(), true, true}, CutCase{"cut.aiff", kAiff.c_str(), true, true},
                      CutCase{"cut.flac", kFlac.c_str(), true, true}, CutCase{"cut.mkv", kMkv.c_str(), true, true},
                      CutCase{"cut.webm", kWebm.c_str(), true, true},
                      CutCase{"whole.wav", kWav.c_str(), false, false},
                      CutCase{"whole.aiff", kAiff.c_str(), false, false},
                      CutCase{"whole.flac", kFlac.c_str(), false, false},
                      CutCase{"whole.mkv", kMkv.c_str(), false, false},
                      CutCase{"whole.webm", kWebm.c_str(), false, false},
                      CutCase{"cut.aac", kAdts.c_str(), true, false}, CutCase{"cut.mp3", kMp3.c_str(), true, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      n[n.find('.')] = '_';
      return n;
    });

}  // namespace
