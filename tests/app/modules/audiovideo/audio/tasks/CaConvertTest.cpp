// The audio tasks with the real media engine on short files made by ffmpeg:
// what lands on disk for each output format, the stream changes, the no-gain
// rule, hostile inputs and a stop during a conversion.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCompress.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/OutputProbe.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/app/modules/audiovideo/audio/AudioTestSupport.h"
#include "tests/support/TestFiles.h"

using namespace tw::engine;
using namespace tw::modules::audiovideo;

using audiotest::Names;

namespace {

class CaConvertTest : public audiotest::AudioHome {
 protected:
  // A source made by ffmpeg from a two-second stereo tone.
  std::filesystem::path Make(const std::string& name, const std::string& codec, double seconds = 2,
                             int rate = 44100, int channels = 2) {
    const auto path = music / name;
    const std::string args = "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) +
                             ":duration=" + std::to_string(seconds) + " -ac " + std::to_string(channels) + " " + codec +
                             " " + path.string();
    EXPECT_TRUE(fixtures::RunFfmpeg(args)) << args;
    return path;
  }
  // Lists and reads the files, then runs them all and waits for every report.
  bool Run(CaTaskCenter& center, const std::vector<std::filesystem::path>& files, const CaConvertParams& settings) {
    for (const auto& f : files) {
      center.AddFileRecord(W(f));
      if (!center.RunGetAudioInfo(W(f), recorder.window)) ADD_FAILURE() << "not readable: " << f;
    }
    center.SetParams(settings);
    center.StartAll(recorder.window);
    return recorder.WaitDone(recorder.done.size() + files.size()) &&
           twtest::PumpUntil([&] { return !center.IsBusy(true); });
  }
  const CaTaskNotify* DoneOf(const std::filesystem::path& source) {
    for (const auto& d : recorder.done)
      if (d.file == W(source)) return &d;
    return nullptr;
  }

  audiotest::Recorder recorder;
};

// Each source keeps its format where this build can write it, MP4 audio
// becomes AAC whatever it held, and a read-only format becomes MP3.
TEST_F(CaConvertTest, EveryOutputRowWritesItsOwnCodec) {
  struct Case {
    std::string source;
    std::string codec;
    std::string output;
    std::string outputCodec;
  } cases[] = {
      {"a.mp3", "-c:a libmp3lame -b:a 192k", "a.mp3", "mp3"}, {"b.wav", "-c:a pcm_s16le", "b.wav", "pcm_s16le"},
      {"c.ogg", "-c:a libvorbis", "c.ogg", "vorbis"},        {"d.flac", "-c:a flac", "d.flac", "flac"},
      {"e.mp2", "-c:a mp2 -b:a 256k", "e.mp2", "mp2"},       {"f.m4a", "-c:a alac", "f.m4a", "aac"},
      {"g.m4r", "-c:a aac -f ipod", "g.m4r", "aac"},          {"h.ac3", "-c:a ac3 -b:a 384k", "h.ac3", "ac3"},
      {"i.wma", "-c:a wmav2 -b:a 192k", "i.wma", "wmav2"},    {"j.aiff", "-c:a pcm_s16be", "j.mp3", "mp3"},
  };
  std::vector<std::filesystem::path> files;
  for (const Case& c : cases) files.push_back(Make(c.source, c.codec));
  CaTaskCenter center;
  ASSERT_TRUE(Run(center, files, Settings(kCaFormatKeepSource, 0, 1)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CaTaskNotify* done = DoneOf(music / c.source);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->result, 0) << tw::WideToUtf8Lossy(done->message);
    EXPECT_EQ(done->outputPath, W(out / c.output));
    const probe::Output o = probe::Read((out / c.output).string());
    ASSERT_TRUE(o.ok);
    const probe::Stream* audio = o.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codec, c.outputCodec);
    EXPECT_NEAR(o.duration, 2.0, 0.3);
  }
}

// Sample rate and channel changes go through the effect chain's converter.
TEST_F(CaConvertTest, StreamsAreResampledAndMixedDownAsChosen) {
  struct Case {
    int type, setting, rate, channels;
  } cases[] = {{0, 2, 8000, 1}, {0, 0, 16000, 2}, {1, 4, 44100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.setting));
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const auto source = Make("s" + std::to_string(c.type) + std::to_string(c.setting) + ".wav", "-c:a pcm_s16le");
    CaTaskCenter center;
    ASSERT_TRUE(Run(center, {source}, Settings(kCaFormatWav, c.type, c.setting)));
    ASSERT_EQ(recorder.done.back().result, 0) << tw::WideToUtf8Lossy(recorder.done.back().message);
    const probe::Output o = probe::Read(tw::WideToUtf8Lossy(recorder.done.back().outputPath));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.Find("audio")->sampleRate, c.rate);
    EXPECT_EQ(o.Find("audio")->channels, c.channels);
    EXPECT_NEAR(o.duration, 2.0, 0.3);
    EXPECT_GT(probe::AudioPeak(tw::WideToUtf8Lossy(recorder.done.back().outputPath), 0.5, 1.5), 0.05);
  }
}

// A FLAC written to a pipe states neither its sample count nor its bit
// rate; its MP3 still keeps the source's rate at a bit rate fit for it.
TEST_F(CaConvertTest, AFlacWrittenToAPipeKeepsItsRate) {
  const auto source = music / "piped.flac";
  ASSERT_TRUE(fixtures::RunIntoPipe("/usr/bin/ffmpeg",
                                    {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     "anoisesrc=sample_rate=48000:duration=4", "-ac", "2", "-f", "flac", "-"},
                                    source.string()));
  CaTaskCenter center;
  ASSERT_TRUE(Run(center, {source}, Settings(kCaFormatMp3, 0, 0)));
  ASSERT_EQ(recorder.done.back().result, 0) << tw::WideToUtf8Lossy(recorder.done.back().message);
  const std::string mp3 = tw::WideToUtf8Lossy(recorder.done.back().outputPath);
  const probe::Output o = probe::Read(mp3);
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.Find("audio")->sampleRate, 48000);
  EXPECT_EQ(o.Find("audio")->channels, 2);
  // Four seconds at no less than 64 kbit/s.
  EXPECT_GT(probe::Size(mp3), 4 * 64000 / 8);
}

// An output no smaller than its source: in the same format the source's copy
// stays; in another format the run fails and nothing stays.
TEST_F(CaConvertTest, TheNoGainRule) {
  const auto u8 = Make("small.wav", "-c:a pcm_u8", 1, 8000, 1);
  const auto alaw = Make("small.au", "-c:a pcm_alaw", 0.3, 8000, 1);
  CaTaskCenter center;
  ASSERT_TRUE(Run(center, {u8, alaw}, Settings(kCaFormatKeepSource, 0, 0)));
  const CaTaskNotify* same = DoneOf(u8);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->result, 0);
  EXPECT_EQ(twtest::ReadFile((out / "small.wav").string()), twtest::ReadFile(u8.string()));
  const CaTaskNotify* other = DoneOf(alaw);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->result, kCaTaskFailed);
  EXPECT_EQ(other->message, L"文件已无压缩空间");
  EXPECT_EQ(Names(out), std::vector<std::string>{"small.wav"});
}

// Files that break after they were listed each end as a failed row with a
// text, in one run, without a hang and without a file left behind.
TEST_F(CaConvertTest, HostileInputsEachEndAsAClearRowError) {
  const auto truncated = Make("truncated.m4a", "-c:a aac");
  const auto flipped = Make("flipped.flac", "-c:a flac");
  const auto fifo = Make("fifo.wav", "-c:a pcm_s16le");
  const auto vanished = Make("vanished.mp3", "-c:a libmp3lame");
  CaTaskCenter center;
  for (const auto& f : {truncated, flipped, fifo, vanished}) {
    center.AddFileRecord(W(f));
    ASSERT_TRUE(center.RunGetAudioInfo(W(f), recorder.window)) << f;
  }
  // Now they break: cut, scrambled, swapped for a pipe, gone.
  std::string bytes = twtest::ReadFile(truncated.string());
  twtest::WriteFile(truncated.string(), bytes.substr(0, bytes.size() / 3));
  bytes = twtest::ReadFile(flipped.string());
  for (std::size_t i = 200; i < bytes.size(); i += 37) bytes[i] = static_cast<char>(~bytes[i]);
  twtest::WriteFile(flipped.string(), bytes);
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::remove(vanished);
  // A name that is not UTF-8 reaches the program only in its lossy form,
  // which names no file.
  const auto oddName = music / std::string("odd\xff\xfe.wav");
  std::filesystem::copy_file(Make("odd.wav", "-c:a pcm_s16le"), oddName);
  const std::wstring lossy = tw::Utf8ToWideLossy(oddName.string());
  EXPECT_FALSE(center.RunGetAudioInfo(lossy, recorder.window));
  center.AddFileRecord(lossy);

  center.SetParams(Settings(kCaFormatKeepSource));
  center.StartAll(recorder.window);
  ASSERT_TRUE(recorder.WaitDone(5));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true); }));
  std::map<std::wstring, const CaTaskNotify*> byFile;
  for (const auto& d : recorder.done) byFile[d.file] = &d;
  const std::map<std::wstring, std::wstring> expected = {
      {W(fifo), L"无法识别该文件格式"}, {W(vanished), L"源文件不存在"}, {lossy, L"源文件不存在"}};
  for (const auto& [file, text] : expected) {
    ASSERT_TRUE(byFile.count(file)) << tw::WideToUtf8Lossy(file);
    EXPECT_NE(byFile[file]->result, 0);
    EXPECT_EQ(byFile[file]->message, text);
  }
  const CaTaskNotify* cut = byFile[W(truncated)];
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut->result, 0);
  EXPECT_FALSE(cut->message.empty());
  // Damaged FLAC frames may be skipped: either a readable output or a failure with a text.
  const CaTaskNotify* scrambled = byFile[W(flipped)];
  ASSERT_NE(scrambled, nullptr);
  if (scrambled->result == 0)
    EXPECT_TRUE(probe::Read(tw::WideToUtf8Lossy(scrambled->outputPath)).ok);
  else
    EXPECT_FALSE(scrambled->message.empty());
  std::vector<std::string> left = Names(out);
  if (scrambled->result == 0) left.erase(std::remove(left.begin(), left.end(), "flipped.flac"), left.end());
  EXPECT_TRUE(left.empty()) << left.front();
}

// Headers that claim rates and channel counts no recording has fail their
// rows at once with the input text, instead of resampling one sample a
// second into gigabytes.
TEST_F(CaConvertTest, AbsurdRatesAndChannelCountsFailTheirRows) {
  // The row names the cause: a rate the program cannot convert.
  const std::wstring rate = L"不支持该音频的采样率";
  // The demuxer already gives up on a channel count it cannot lay out, with
  // a code that names no cause.
  const struct {
    const char* name;
    std::uint32_t rate, channels, frames;
    std::wstring message;
  } cases[] = {{"rate1.wav", 1, 1, 4000, rate},
               {"rate2g.wav", 2147483647u, 1, 1000, rate},
               {"ch65535.wav", 8000, 65535, 2, L"压缩失败"}};
  CaTaskCenter center;
  std::map<std::wstring, std::wstring> expected;
  for (const auto& c : cases) {
    const auto path = music / c.name;
    ASSERT_FALSE(fixtures::WriteSilentWav(path.string(), c.rate, c.channels, c.frames).empty());
    center.AddFileRecord(W(path));
    // Refused when listed is as good as a failed row.
    if (center.RunGetAudioInfo(W(path), recorder.window)) expected[W(path)] = c.message;
  }
  ASSERT_TRUE(expected.count(W(music / "rate1.wav")));
  center.SetParams(Settings(kCaFormatMp3));
  center.StartAll(recorder.window);
  ASSERT_TRUE(recorder.WaitDone(expected.size()));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true); }));
  for (const auto& [file, message] : expected) {
    const CaTaskNotify* done = DoneOf(std::filesystem::path(tw::WideToUtf8Lossy(file)));
    ASSERT_NE(done, nullptr) << tw::WideToUtf8Lossy(file);
    EXPECT_NE(done->result, 0) << tw::WideToUtf8Lossy(file);
    EXPECT_EQ(done->message, message) << tw::WideToUtf8Lossy(file);
  }
  EXPECT_TRUE(Names(out).empty());
}

// An output folder that cannot be made (a file stands in its place) fails
// the row with the path text and reserves nothing.
TEST_F(CaConvertTest, AnUnusableOutputFolderFailsTheRow) {
  const auto source = Make("a.wav", "-c:a pcm_s16le");
  Touch(root / "blocked", "a file, not a folder");
  CaConvertParams settings = Settings();
  settings.dir = W(root / "blocked") + L"/";
  CaTaskCenter center;
  ASSERT_TRUE(Run(center, {source}, settings));
  EXPECT_EQ(recorder.done.back().result, kCaTaskFailed);
  EXPECT_EQ(recorder.done.back().message, L"输出路径错误");
  EXPECT_EQ(twtest::ReadFile((root / "blocked").string()), "a file, not a folder");
}

// A stop while the engine writes: the run reports a cancel and its output is gone.
TEST_F(CaConvertTest, StoppingARunningConversionLeavesNoFile) {
  const auto source = Make("long.wav", "-c:a pcm_s16le", 120);
  CaTaskCenter center;
  center.AddFileRecord(W(source));
  ASSERT_TRUE(center.RunGetAudioInfo(W(source), recorder.window));
  class Sink : public IProgressHandler {
   public:
    bool OnReadProgress(const std::wstring&, int64_t, int64_t) override { return true; }
    bool OnProgress(const std::wstring&, int64_t done, int64_t) override {
      if (done > 0) moving = true;
      return true;
    }
    void OnMergeStep(int, int) override {}
    std::atomic<bool> moving{false};
  } sink;
  center.SetProgressSink(&sink);
  center.SetParams(Settings(kCaFormatMp3));
  center.StartAll(recorder.window);
  ASSERT_TRUE(twtest::PumpUntil([&] { return sink.moving.load(); }));
  center.CancelAll();
  ASSERT_TRUE(recorder.WaitDone(1));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true); }));
  EXPECT_EQ(recorder.done[0].cancelled, 1);
  EXPECT_TRUE(Names(out).empty());
}

// A Monkey's Audio source goes through a WAV in the cache folder: read once
// for its information (under its own path and size), converted through a
// fresh WAV whose progress reaches the source's row, and no WAV stays. Its
// WAV output is larger than the compressed source, so it is refused.
TEST_F(CaConvertTest, ASourceReadThroughAWavCopy) {
  const auto ape = music / "silence.ape";
  twtest::WriteFile(ape.string(), readerfix::SilentApe(20, 1000));
  CaBllMain bll(W(root / "convert_params.ini"));
  CaTaskCenter& center = bll.TaskCenter();
  center.AddFileRecord(W(ape));
  const CaFileInfo listed = center.GetFileInfo(W(ape));
  ASSERT_EQ(listed.hasTempWav, 1);
  EXPECT_EQ(center.IndexOfFile(listed.tempWavPath), 0);
  ASSERT_TRUE(center.RunGetAudioInfo(W(ape), recorder.window));
  const CaFileInfo read = center.GetFileInfo(W(ape));
  EXPECT_EQ(read.media.path, W(ape));
  EXPECT_EQ(read.media.fileSize, static_cast<int64_t>(std::filesystem::file_size(ape)));
  EXPECT_EQ(read.media.bestAudio.sampleRate, 44100);
  EXPECT_EQ(read.row.durationText, L"00:00:02");
  const auto cache = root / "data" / "TWZip" / "module-audio" / "cache";
  EXPECT_EQ(Names(cache), std::vector<std::string>{std::filesystem::path(tw::WideToUtf8Lossy(listed.tempWavPath)).filename()});

  center.SetParams(Settings(kCaFormatWav));
  center.StartAll(recorder.window);
  ASSERT_TRUE(recorder.WaitDone(1));
  ASSERT_TRUE(twtest::PumpUntil([&] { return !center.IsBusy(true); }));
  ASSERT_EQ(recorder.started.size(), 1u);
  EXPECT_EQ(recorder.started[0].file, listed.tempWavPath);
  EXPECT_EQ(recorder.done[0].result, kCaTaskFailed);
  EXPECT_EQ(recorder.done[0].message, L"文件已无压缩空间");
  EXPECT_EQ(center.GetFileInfo(W(ape)).row.progress, 1.0);
  EXPECT_TRUE(Names(out).empty());
  EXPECT_TRUE(Names(cache).empty());
}

}  // namespace
