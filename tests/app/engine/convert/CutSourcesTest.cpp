// Sources cut short, as a broken download or a stopped copy leaves them:
// where the header states the whole length, a conversion that reads only
// the first half is no success; sources that state no length convert what
// they hold, and whole files always pass, those whose writer could not seek
// back to fill in its header among them.
#include "app/engine/MCError.h"
#include "app/engine/convert/MCConvertTask.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Converts `in` to an MP4 file beside it: refused as damaged, or whole with
// audio of `seconds`.
void ExpectConversion(const std::string& in, bool damaged, double seconds) {
  const std::string out = std::filesystem::path(in).parent_path().string() + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  MCConvertTask task;
  const int result = task.Convert(in, out, param);
  if (damaged) {
    EXPECT_NE(result, 0);
    EXPECT_EQ(MCErrorCause(task.GetError()), tw::core::FailCause::Damaged) << task.GetError().message;
    EXPECT_FALSE(std::filesystem::exists(out));
  } else {
    EXPECT_EQ(result, 0) << task.GetError().where << " " << task.GetError().message;
    const probe::Output got = probe::Read(out);
    const probe::Stream* audio = got.Find("audio");
    ASSERT_NE(audio, nullptr) << "no audio in " << out;
    EXPECT_NEAR(audio->lastTime, seconds, 0.3);
  }
}

TEST_P(CutSources, FailAsDamagedOnlyWhereTheHeaderStatesMore) {
  const CutCase c = GetParam();
  const std::string in = fixtures::NewFolder() + "/" + c.name;
  ASSERT_TRUE(fixtures::RunFfmpeg(std::string(c.make) + in));
  if (c.half) std::filesystem::resize_file(in, std::filesystem::file_size(in) / 2);
  ExpectConversion(in, c.damaged, c.half ? 3.0 : 6.0);
}

const std::string kWav = std::string(kTone) + "-c:a pcm_s16le ";
const std::string kAiff = std::string(kTone);
const std::string kFlac = std::string(kTone);
const std::string kMkv = std::string(kClip) + "-c:v libx264 -c:a aac ";
const std::string kWebm = std::string(kClip) + "-c:v libvpx-vp9 -deadline realtime -c:a libopus ";
const std::string kAdts = std::string(kTone) + "-c:a aac -f adts ";
const std::string kMp3 = std::string(kTone) + "-c:a libmp3lame -write_xing 0 ";
// Compressed WAVs: ADPCM coded in blocks or at a fixed bits per sample, whose
// writer puts a fixed bytes-per-second figure in the header, and MP3 counted
// only by its "fact" chunk.
std::string Stereo(const char* codec, int rate) {
  return "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=6 -ac 2 -c:a " + codec +
         " ";
}
const std::string kIma8 = Stereo("adpcm_ima_wav", 8000), kIma44 = Stereo("adpcm_ima_wav", 44100),
                  kIma48 = Stereo("adpcm_ima_wav", 48000);
const std::string kMs8 = Stereo("adpcm_ms", 8000), kMs44 = Stereo("adpcm_ms", 44100), kMs48 = Stereo("adpcm_ms", 48000);
const std::string kYamaha8 = Stereo("adpcm_yamaha", 8000), kYamaha44 = Stereo("adpcm_yamaha", 44100),
                  kYamaha48 = Stereo("adpcm_yamaha", 48000);
const std::string kMp3Wav = Stereo("libmp3lame", 44100);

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
                      CutCase{"cut.aac", kAdts.c_str(), true, false}, CutCase{"cut.mp3", kMp3.c_str(), true, false},
                      CutCase{"whole_ima44.wav", kIma44.c_str(), false, false},
                      CutCase{"whole_ima48.wav", kIma48.c_str(), false, false},
                      CutCase{"cut_ima8.wav", kIma8.c_str(), true, true},
                      CutCase{"cut_ima48.wav", kIma48.c_str(), true, true},
                      CutCase{"whole_ms44.wav", kMs44.c_str(), false, false},
                      CutCase{"whole_ms48.wav", kMs48.c_str(), false, false},
                      CutCase{"cut_ms8.wav", kMs8.c_str(), true, true},
                      CutCase{"cut_ms48.wav", kMs48.c_str(), true, true},
                      CutCase{"whole_yamaha44.wav", kYamaha44.c_str(), false, false},
                      CutCase{"whole_yamaha48.wav", kYamaha48.c_str(), false, false},
                      CutCase{"cut_yamaha8.wav", kYamaha8.c_str(), true, true},
                      CutCase{"cut_yamaha48.wav", kYamaha48.c_str(), true, true},
                      CutCase{"whole_mp3.wav", kMp3Wav.c_str(), false, false},
                      CutCase{"cut_mp3.wav", kMp3Wav.c_str(), true, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      n[n.find('.')] = '_';
      return n;
    });

// A writer that cannot seek back (a pipe, a recorder that streams) leaves
// the sizes it wrote first: 0, or near the largest 32-bit sizes. The data is
// whole and converts in full; a real size that runs past the end still
// marks a cut file.
struct PipeCase {
  const char* name;
  std::vector<std::string> argv;  // the writer, its output on a pipe; empty: a silent WAV of 6 s
  uint32_t riffSize;              // the silent WAV's sizes as its writer left them
  uint32_t dataSize;
  bool damaged;
};

class PipedSources : public ::testing::TestWithParam<PipeCase> {};

bool PutLe32(const std::string& path, std::streamoff at, uint32_t value) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  file.seekp(at);
  file.write(bytes, 4);
  return file.good();
}

TEST_P(PipedSources, PlaceholderSizesStateNoLength) {
  const PipeCase& c = GetParam();
  const std::string in = fixtures::NewFolder() + "/" + c.name;
  if (c.argv.empty()) {
    ASSERT_EQ(fixtures::WriteSilentWav(in, 44100, 2, 6 * 44100), in);
    ASSERT_TRUE(PutLe32(in, 4, c.riffSize) && PutLe32(in, 40, c.dataSize));
  } else {
    ASSERT_TRUE(fixtures::RunIntoPipe("/usr/bin/" + c.argv[0], c.argv, in)) << c.argv[0];
  }
  ExpectConversion(in, c.damaged, 6.0);
}

std::vector<std::string> SoxPipe(const char* type) {
  return {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", type, "-", "synth", "6", "sine", "440"};
}
std::vector<std::string> FfmpegPipe(const char* codec) {
  return {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=6",
          "-ac", "2", "-c:a", codec, "-f", "wav", "-"};
}

INSTANTIATE_TEST_SUITE_P(
    Table, PipedSources,
    ::testing::Values(PipeCase{"sox.wav", SoxPipe("wav"), 0, 0, false},
                      PipeCase{"sox.aiff", SoxPipe("aiff"), 0, 0, false},
                      PipeCase{"ffmpeg.wav", FfmpegPipe("pcm_s16le"), 0, 0, false},
                      PipeCase{"ffmpeg_ima.wav", FfmpegPipe("adpcm_ima_wav"), 0, 0, false},
                      PipeCase{"zero.wav", {}, 0, 0, false}, PipeCase{"unknown.wav", {}, 0xFFFFFFFF, 0xFFFFFFFF, false},
                      PipeCase{"unknown_less_header.wav", {}, 0xFFFFFFFF, 0xFFFFFFDB, false},
                      PipeCase{"signed_limit.wav", {}, 0x80000023, 0x7FFFFFFF, false},
                      PipeCase{"rounded_limit.wav", {}, 0x7FFFF024, 0x7FFFF000, false},
                      PipeCase{"recorder.wav", {}, 0x80000024, 0x80000000, false},
                      PipeCase{"riff_unknown.wav", {}, 0xFFFFFFFF, 0x00F00000, false},
                      PipeCase{"riff_zero.wav", {}, 0, 0x00F00000, false},
                      PipeCase{"real_sizes.wav", {}, 0x00F00024, 0x00F00000, true},
                      PipeCase{"real_sizes_near_the_limit.wav", {}, 0x7DFFFF24, 0x7DFFFF00, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      n[n.find('.')] = '_';
      return n;
    });

}  // namespace
