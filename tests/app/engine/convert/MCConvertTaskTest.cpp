/*
 * Drives MCConvertTask end to end against small media files that ffmpeg generates or the fixtures
 * supply, then inspects what was written with the probe helpers. Two parameterized tables cover
 * audio output formats and bad inputs; every bad input must end with a negative code, a filled
 * error record and no output file. Other tests call ReportProgress and ReportReadProgress directly
 * to check the progress filter. They also use a Recorder that can clear the task's run flag
 * mid-conversion to test cancel, and read task.machine after a run to see which encoders, stream
 * copies and bitstream filters were chosen. The last test hooks MCStateMachine to force a state
 * that does not exist.
 */
#include "app/engine/convert/MCConvertTask.h"

#include "app/engine/convert/MCStateMachine.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace tw::engine;

namespace {

// 2 s of a 440 Hz tone, 44.1 kHz stereo.
std::string ToneWav() {
  // The static lambda builds the tone once per process, and every later call returns the same
  // path. If ffmpeg fails the path is empty, which each caller asserts against before converting.
  static const std::string path = [] {
    const std::string p = fixtures::NewFolder() + "/tone.wav";
    return fixtures::RunFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a pcm_s16le " + p) ? p : "";
  }();
  return path;
}

// One row of the format table. ext names the output file, container overrides the muxer when it is
// not empty, and codec is the codec name the probe must report for the audio stream.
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
  // An empty container leaves the choice to the output extension; in the table only the m4r row
  // forces a muxer, ipod.
  param.container = c.container;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  ASSERT_TRUE(o.ok);
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, c.codec);
  // Length is taken from the probe's packet times, with a negative first timestamp clamped to zero
  // so a lead-in before zero does not count. The 0.15 s tolerance absorbs whole-frame rounding at
  // the ends.
  EXPECT_NEAR(a->lastTime - std::max(0.0, a->firstTime), 2.0, 0.15);
  // lavfi's tone peaks at 1/8, spread over two channels.
  EXPECT_GT(probe::AudioPeak(out, 0.2, 1.8), 0.07);
}

// The name generator turns each row's ext into the test name, so ext must be unique across rows,
// for example Table/AudioFormats.ConvertsToneIntoFormat/mp3.
INSTANTIATE_TEST_SUITE_P(Table, AudioFormats,
                         ::testing::Values(AudioCase{"mp3", "", "mp3"}, AudioCase{"wav", "", "pcm_s16le"},
                                           AudioCase{"ogg", "", "vorbis"}, AudioCase{"flac", "", "flac"},
                                           AudioCase{"mp2", "", "mp2"}, AudioCase{"m4a", "", "aac"},
                                           AudioCase{"m4r", "ipod", "aac"}, AudioCase{"ac3", "", "ac3"},
                                           AudioCase{"wma", "", "wmav2"}),
                         [](const auto& info) { return std::string(info.param.ext); });

// Where the encoder takes a short last frame the output ends with the
// source's last sample, not with padding.
TEST(MCConvertTask, LosslessOutputsKeepTheSourcesLength) {
  const std::string in = ToneWav();
  ASSERT_FALSE(in.empty());
  for (const char* ext : {"flac", "wav"}) {
    const std::string out = fixtures::NewFolder() + "/out." + ext;
    MCConvertParam param;
    // Stream copy is turned off so both formats go through an encoder rather than a remux of the
    // WAV input.
    param.allowStreamCopy = false;
    MCConvertTask task;
    ASSERT_EQ(task.Convert(in, out, param), 0) << ext << " " << task.GetError().message;
    const probe::Output o = probe::Read(out);
    const probe::Stream* a = o.Find("audio");
    ASSERT_NE(a, nullptr) << ext;
    // A tolerance of 1e-4 s is about four samples at 44.1 kHz (one sample is about 2.3e-5 s), so a
    // padded final frame would fail it.
    EXPECT_NEAR(a->lastTime, 2.0, 1e-4) << ext;
  }
}

TEST(MCConvertTask, InterlacedVideoKeepsEveryFrameThroughTheDeinterlacer) {
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/interlaced.mp4";
  // setfield=tff together with the +ildct+ilme flags produces one second of 25 fps top-field-first
  // interlaced H.264, so the expected count is 25 frames.
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i testsrc=size=128x96:rate=25:duration=1 -vf setfield=tff "
                                  "-flags +ildct+ilme -c:v libx264 -pix_fmt yuv420p " + in));
  MCConvertParam param;
  param.allowStreamCopy = false;
  // Software only, so the frame count does not depend on whether a GPU encoder opens.
  param.useHardware = false;
  const std::string out = folder + "/out.mp4";
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().message;
  // The deinterlacer holds a picture back; the end of the stream drains it.
  EXPECT_EQ(probe::Read(out).Find("video")->frames, 25);
}

// Progress receiver that records each read and write report. Once more than cancelAt write reports
// have arrived, it sets the task's run flag to zero, as a user cancel would. It still returns
// true, so only the task's own check of run stops the conversion.
class Recorder : public IProgressHandler {
public:
  bool OnReadProgress(const std::wstring&, int64_t done, int64_t total) override {
    reads.emplace_back(done, total);
    return true;
  }
  bool OnProgress(const std::wstring& name, int64_t done, int64_t total) override {
    writes.emplace_back(done, total);
    names.push_back(name);
    // With cancelAt 2, the third write report clears run, because writes.size() is then 3, which
    // is greater than 2. A cancelAt of -1 never triggers.
    if (cancelAt >= 0 && static_cast<int>(writes.size()) > cancelAt && task) task->run = 0;
    return true;
  }
  void OnMergeStep(int, int) override {}

  std::vector<std::pair<int64_t, int64_t>> reads;
  std::vector<std::pair<int64_t, int64_t>> writes;
  std::vector<std::wstring> names;
  int cancelAt = -1;
  MCConvertTask* task = nullptr;
};

// Divides as double, so reports with different totals compare by fraction: 40/100 is 0.4 and 2/4
// is 0.5.
double Ratio(const std::pair<int64_t, int64_t>& p) { return static_cast<double>(p.first) / p.second; }

TEST(MCConvertTask, ProgressNeverDecreasesAndEndsWithOneFullReport) {
  const std::string in = fixtures::Path("clip.mp4");
  const std::string out = fixtures::NewFolder() + "/out.m4a";
  Recorder rec;
  MCConvertTask task;
  task.progress = &rec;
  ASSERT_EQ(task.Convert(in, out, MCConvertParam{}), 0);
  ASSERT_GE(rec.writes.size(), 3u);
  // Compares ratios, not raw counts, because consecutive reports may carry different totals.
  for (size_t i = 1; i < rec.writes.size(); ++i) EXPECT_GE(Ratio(rec.writes[i]), Ratio(rec.writes[i - 1]));
  int full = 0;
  // Counts exact 100/100 reports; the task must send that closing report exactly once, and it must
  // be the last one.
  for (const auto& w : rec.writes) full += w == std::make_pair<int64_t, int64_t>(100, 100);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(rec.writes.back(), (std::pair<int64_t, int64_t>(100, 100)));
  // With no displayName set, reports carry the input path, widened byte by byte into a wide
  // string.
  EXPECT_EQ(rec.names.back(), std::wstring(in.begin(), in.end()));
  EXPECT_FALSE(rec.reads.empty());
}

TEST(MCConvertTask, ProgressFilterDropsLowerRatiosAndSilenceAfterCancel) {
  Recorder rec;
  MCConvertTask task;
  task.progress = &rec;
  // Reset puts run back to 1, as the cancel test checks, before any report is filtered.
  task.Reset();
  EXPECT_TRUE(task.ReportProgress(L"a", 40, 100));
  // 30/100 is below the 40/100 already passed on, so it is dropped and returns false. The repeat
  // at 40/100 is equal rather than lower, so it passes.
  EXPECT_FALSE(task.ReportProgress(L"a", 30, 100));
  EXPECT_TRUE(task.ReportProgress(L"a", 40, 100));
  task.displayName = L"shown";
  // 2/4 is 0.5, above 0.4, so it passes, and the receiver sees displayName in place of the name
  // argument.
  EXPECT_TRUE(task.ReportProgress(L"a", 2, 4));
  task.run = 0;
  // Once run is 0, both kinds of report return false and reach no receiver, which is why exactly
  // three writes are recorded.
  EXPECT_FALSE(task.ReportProgress(L"a", 99, 100));
  EXPECT_FALSE(task.ReportReadProgress(L"a", 99, 100));
  ASSERT_EQ(rec.writes.size(), 3u);
  EXPECT_EQ(rec.names.back(), L"shown");
}

// A source may report more samples than its length promised; the receiver
// still never sees more than the whole, and the closing report arrives.
TEST(MCConvertTask, ProgressPastTheTotalIsHeldAtTheWhole) {
  Recorder rec;
  MCConvertTask task;
  task.progress = &rec;
  task.Reset();
  // Here done exceeds total, so the receiver gets done clamped to total, 59999000/59999000. The
  // later 100/100 still passes because its ratio of 1.0 equals the clamped one rather than falling
  // below it.
  EXPECT_TRUE(task.ReportProgress(L"a", 60034438, 59999000));
  EXPECT_TRUE(task.ReportProgress(L"a", 100, 100));
  ASSERT_EQ(rec.writes.size(), 2u);
  EXPECT_EQ(rec.writes[0], (std::pair<int64_t, int64_t>(59999000, 59999000)));
  EXPECT_EQ(rec.writes[1], (std::pair<int64_t, int64_t>(100, 100)));
}

TEST(MCConvertTask, GetErrorBeforeAnyRunIsEmptyAndEmptyMergeDoesNothing) {
  MCConvertTask task;
  EXPECT_EQ(task.GetError().code, 0);
  EXPECT_TRUE(task.GetError().message.empty());
  // Merging an empty list returns 0 without building a state machine, so machine stays null
  // afterwards.
  EXPECT_EQ(task.Merge({}, fixtures::NewFolder() + "/out.mp3", MCConvertParam{}), 0);
  EXPECT_EQ(task.machine, nullptr);
}

TEST(MCConvertTask, CancelStopsTheRunAndRemovesTheOutput) {
  const std::string in = fixtures::Path("clip.mp4");
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  Recorder rec;
  MCConvertTask task;
  rec.task = &task;
  // The third write report clears run, so the conversion stops partway through.
  rec.cancelAt = 2;
  task.progress = &rec;
  MCConvertParam param;
  param.allowStreamCopy = false;
  param.useHardware = false;
  task.Convert(in, out, param);
  EXPECT_EQ(task.run.load(), 0);
  // A cancelled run must delete the partial output file.
  EXPECT_FALSE(probe::Exists(out));
  // Nothing past the cancel reached the receiver, not even the final report.
  EXPECT_EQ(rec.writes.size(), 3u);
  // Reset re-arms the same task object for another run.
  task.Reset();
  EXPECT_EQ(task.run.load(), 1);
}

TEST(MCConvertTask, HardwareEncoderThatCannotOpenFallsBackToSoftware) {
  const std::string in = fixtures::Path("clip.mp4");
  const std::string out = fixtures::NewFolder() + "/out.mp4";
  MCConvertParam param;
  param.allowStreamCopy = false;
  param.useHardware = true;
  // The preset option travels in videoOptions to whichever video encoder is finally opened.
  param.videoOptions["preset"] = "ultrafast";
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().message;
  // The test machine has no GPU: the nvenc and qsv encoders fail to open.
  ASSERT_NE(task.machine->encoders[kMCVideoSlot], nullptr);
  // After the run, the state machine's video slot shows which encoder was actually opened.
  EXPECT_STREQ(task.machine->encoders[kMCVideoSlot]->Context()->codec->name, "libx264");
  EXPECT_EQ(probe::Read(out).Find("video")->frames, 50);
}

TEST(MCConvertTask, StreamCopyRemuxesWithoutEncoders) {
  const std::string in = fixtures::Path("clip.mp4");
  const std::string folder = fixtures::NewFolder();
  MCConvertParam param;
  // Asking for H.264 and AAC, which the assertions below show clip.mp4 already carries, lets both
  // streams be copied instead of re-encoded.
  param.codecIds[AVMEDIA_TYPE_VIDEO] = AV_CODEC_ID_H264;
  param.codecIds[AVMEDIA_TYPE_AUDIO] = AV_CODEC_ID_AAC;
  for (const char* ext : {"mkv", "ts"}) {
    const std::string out = folder + "/copy." + ext;
    MCConvertTask task;
    ASSERT_EQ(task.Convert(in, out, param), 0) << ext << " " << task.GetError().message;
    EXPECT_TRUE(task.machine->streamCopy[kMCVideoSlot]);
    EXPECT_TRUE(task.machine->streamCopy[kMCAudioSlot]);
    // H.264 into a transport stream needs Annex B; into Matroska it does not.
    EXPECT_EQ(task.machine->bitstreamFilters[kMCVideoSlot] != nullptr, std::string(ext) == "ts") << ext;
    const probe::Output o = probe::Read(out);
    ASSERT_NE(o.Find("video"), nullptr);
    EXPECT_EQ(o.Find("video")->frames, 50) << ext;
    // Mean luma of a 320x240 box at the top-left at t = 1 s must exceed 10. LumaAt returns -1 when
    // no frame is found, so this also fails if the copied video does not decode.
    EXPECT_GT(probe::LumaAt(out, 1.0, 0, 0, 320, 240), 10) << ext;
  }
}

TEST(MCConvertTask, AudioCopyIsRefusedWhenEffectsChangeTheSamples) {
  const std::string in = ToneWav();
  const std::string out = fixtures::NewFolder() + "/out.wav";
  MCConvertParam param;
  param.codecIds[AVMEDIA_TYPE_AUDIO] = AV_CODEC_ID_PCM_S16LE;
  // Speed 2.0 changes the samples, so the audio must pass through the converter even though the
  // requested codec matches the source.
  param.effects.speed = 2.0;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, param), 0) << task.GetError().message;
  EXPECT_FALSE(task.machine->streamCopy[kMCAudioSlot]);
  EXPECT_NE(task.machine->audioConverter, nullptr);
  // Without effects the same stream is copied.
  MCConvertTask plain;
  // Reusing param with speed set back to 1.0 makes the effect the only difference between the two
  // runs.
  param.effects.speed = 1.0;
  ASSERT_EQ(plain.Convert(in, fixtures::NewFolder() + "/copy.wav", param), 0);
  EXPECT_TRUE(plain.machine->streamCopy[kMCAudioSlot]);
}

// Every bad input ends with a code and a text, and leaves no output.
struct BadInput {
  const char* name;
  // Builds the input inside the test's folder and returns its path, or returns an empty string
  // when it could not be made; the test asserts the path is not empty.
  std::string (*make)(const std::string& folder);
  const char* outExt;
  const char* refusedBy = nullptr;  // the place that must end the run, where it matters
  // The cause the engine names for a source that is no media file at all.
  tw::core::FailCause cause = tw::core::FailCause::None;
};

std::string Missing(const std::string& folder) { return folder + "/none.mp4"; }
std::string Truncated(const std::string&) { return fixtures::Path("cut.mp4"); }
std::string Fifo(const std::string& folder) {
  const std::string p = folder + "/pipe.mp4";
  // A named pipe rather than a regular file; the row expects the FileAccess cause for it.
  return mkfifo(p.c_str(), 0600) == 0 ? p : "";
}
std::string VideoOnly(const std::string& folder) {
  const std::string p = folder + "/video.mp4";
  // A video-only file that the table then asks to convert into mp3, so there is no audio stream to
  // write.
  return fixtures::RunFfmpeg("-f lavfi -i testsrc=size=64x48:rate=5:duration=1 -c:v libx264 " + p) ? p : "";
}
std::string DataOnly(const std::string&) { return fixtures::Path("data.mov"); }
// A header declaring a picture far larger than any decoder accepts.
std::string HugePicture(const std::string& folder) {
  const std::string p = folder + "/huge.y4m";
  FILE* f = std::fopen(p.c_str(), "wb");
  // The declared 60000x60000 picture exceeds any decoder limit, and the FRAME body is only 4096
  // filler bytes, far short of a full picture.
  std::fputs("YUV4MPEG2 W60000 H60000 F25:1 Ip A1:1 C420jpeg\nFRAME\n", f);
  for (int i = 0; i < 4096; ++i) std::fputc(0x80, f);
  std::fclose(f);
  return p;
}
// A WAV header and not one sample.
std::string NoSamples(const std::string& folder) {
  const std::string p = folder + "/empty.wav";
  // -t 0 writes the WAV header with no samples.
  return fixtures::RunFfmpeg("-f lavfi -i anullsrc=r=44100:cl=stereo -t 0 -c:a pcm_s16le " + p) ? p : "";
}
std::string NotMedia(const std::string& folder) {
  const std::string p = folder + "/text.mp3";
  FILE* f = std::fopen(p.c_str(), "wb");
  // Plain text under an .mp3 name, so the extension alone cannot make it open; the row expects the
  // Unreadable cause.
  std::fputs("this is not a media file at all\n", f);
  std::fclose(f);
  return p;
}

// Absurd rates are refused before the audio stage resamples anything.
constexpr const char* kAudioStage = "MCAudioConvertBase::ConfigureFilter";
// One sample a second: resampled as it stands, each packet would become
// millions of samples.
std::string OneHertz(const std::string& folder) { return fixtures::WriteSilentWav(folder + "/rate1.wav", 1, 1, 4000); }
// 2147483647 is the largest 32-bit signed value, used here as the sample rate.
std::string HugeRate(const std::string& folder) { return fixtures::WriteSilentWav(folder + "/rate2g.wav", 2147483647u, 1, 1000); }
// 65535 channels at 8000 Hz; the row expects a failure but names no stage.
std::string ManyChannels(const std::string& folder) { return fixtures::WriteSilentWav(folder + "/ch65535.wav", 8000, 65535, 2); }
// A video whose audio track is the 1 Hz one, as the video page converts it.
std::string VideoWithOneHertzAudio(const std::string& folder) {
  const std::string wav = OneHertz(folder);
  const std::string p = folder + "/rate1.mkv";
  // -c:a copy keeps the 1 Hz audio unchanged inside the mkv, so the same audio-stage refusal must
  // also happen when converting a video.
  return !wav.empty() && fixtures::RunFfmpeg("-f lavfi -i testsrc=size=64x48:rate=5:duration=1 -i " + wav +
                                             " -c:v libx264 -c:a copy " + p)
             ? p
             : "";
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, EndWithAnErrorAndNoOutput) {
  const std::string folder = fixtures::NewFolder();
  const std::string in = GetParam().make(folder);
  ASSERT_FALSE(in.empty());
  const std::string out = folder + "/out." + GetParam().outExt;
  MCConvertTask task;
  // Default parameters, so the output extension alone picks the format.
  const int code = task.Convert(in, out, MCConvertParam{});
  EXPECT_LT(code, 0);
  EXPECT_EQ(task.GetError().code, code);
  EXPECT_FALSE(task.GetError().message.empty());
  EXPECT_FALSE(task.GetError().where.empty());
  // Rows that set refusedBy pin the failing stage, the SampleRate cause and the fixed message.
  // Other rows compare cause against the row's value, which defaults to None.
  if (GetParam().refusedBy) {
    EXPECT_EQ(task.GetError().where, GetParam().refusedBy);
    // Every input the audio stage refuses has a rate it cannot convert: the
    // row says so in the user's words.
    EXPECT_EQ(task.GetError().cause, tw::core::FailCause::SampleRate);
    EXPECT_EQ(task.GetError().message, "不支持该音频的采样率");
  } else {
    EXPECT_EQ(task.GetError().cause, GetParam().cause);
  }
  // No row may leave an output file behind.
  EXPECT_FALSE(probe::Exists(out));
}

// Each row's name becomes its test name. Rows that omit refusedBy and cause only need a non-empty
// where and expect FailCause::None.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputs,
                         ::testing::Values(BadInput{"missing", Missing, "mp3"},
                                           BadInput{"truncated", Truncated, "mp4"},
                                           BadInput{"fifo", Fifo, "mp3", nullptr, tw::core::FailCause::FileAccess},
                                           BadInput{"video_only_to_audio", VideoOnly, "mp3"},
                                           BadInput{"not_media", NotMedia, "wav", nullptr, tw::core::FailCause::Unreadable},
                                           BadInput{"no_samples", NoSamples, "mp3"},
                                           BadInput{"data_only", DataOnly, "mp4"},
                                           BadInput{"huge_picture", HugePicture, "mp4"},
                                           BadInput{"one_hertz", OneHertz, "mp3", kAudioStage},
                                           BadInput{"one_hertz_to_wav", OneHertz, "wav", kAudioStage},
                                           BadInput{"huge_rate", HugeRate, "mp3", kAudioStage},
                                           BadInput{"many_channels", ManyChannels, "ogg"},
                                           BadInput{"video_with_one_hertz_audio", VideoWithOneHertzAudio, "mp4",
                                                    kAudioStage}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MCConvertTask, MissingInputNamesTheDemuxer) {
  MCConvertTask task;
  const std::string folder = fixtures::NewFolder();
  EXPECT_LT(task.Convert(folder + "/none.wav", folder + "/o.mp3", MCConvertParam{}), 0);
  // A missing file fails while the demuxer opens, and the error names that step.
  EXPECT_EQ(task.GetError().where, "MCDeMuxerBase::InitDeMuxer");
}

// Flipped bytes anywhere in a real file: either a clean conversion or an
// error code with no output; never a crash or a hang.
TEST(MCConvertTask, FlippedBytesEndCleanly) {
  const std::string in = fixtures::Path("clip.mp4");
  const std::string folder = fixtures::NewFolder();
  std::vector<char> bytes;
  {
    FILE* f = std::fopen(in.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Reads the whole clip byte by byte into memory so that each round can mutate a fresh copy.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  // The fixed seed makes the same bits flip on every run.
  uint32_t seed = 12345;
  for (int round = 0; round < 4; ++round) {
    std::vector<char> copy = bytes;
    for (int i = 0; i < 20; ++i) {
      // Linear congruential step using the common rand() constants, wrapping modulo 2^32 in
      // uint32_t.
      seed = seed * 1103515245u + 12345u;
      // Rounds 0 and 1 flip only within the first 4096 bytes, while rounds 2 and 3 spread the
      // flips over the whole file.
      const size_t at = (round < 2 ? seed % 4096 : seed) % copy.size();
      // XOR with 1 shifted by seed % 8 flips exactly one bit of the chosen byte.
      copy[at] = static_cast<char>(copy[at] ^ (1 << (seed % 8)));
    }
    const std::string mutated = folder + "/m" + std::to_string(round) + ".mp4";
    FILE* f = std::fopen(mutated.c_str(), "wb");
    std::fwrite(copy.data(), 1, copy.size(), f);
    std::fclose(f);
    const std::string out = folder + "/o" + std::to_string(round) + ".mp4";
    MCConvertParam param;
    param.useHardware = false;
    param.allowStreamCopy = false;
    param.videoOptions["preset"] = "ultrafast";
    MCConvertTask task;
    const int code = task.Convert(mutated, out, param);
    // A zero code must leave a file. Any other code must be negative, leave no file and carry a
    // message.
    if (code == 0) {
      EXPECT_TRUE(probe::Exists(out)) << round;
    } else {
      EXPECT_LT(code, 0) << round;
      EXPECT_FALSE(probe::Exists(out)) << round;
      EXPECT_FALSE(task.GetError().message.empty()) << round;
    }
  }
}

// Hook that, in the prepare step right after demux, sets the next state to 42, a value with no
// matching state.
class JumpHook : public IStateMachineHook {
public:
  void StatePrepare(MCStateMachine* m) override {
    if (m->previousState == MC_STATE_DEMUX) m->nextState = 42;
  }
};

TEST(MCStateMachine, UnknownStateEndsTheRunWithAnError) {
  MCStateMachine machine(MCConvertParam{}, fixtures::Path("clip.mp4"), fixtures::NewFolder() + "/o.mp4");
  JumpHook hook;
  machine.hook = &hook;
  // Run returns AVERROR_BUG and records itself as the place that failed.
  EXPECT_EQ(machine.Run(), AVERROR_BUG);
  EXPECT_EQ(machine.error.where, "MCStateMachine::Run");
}

}  // namespace
