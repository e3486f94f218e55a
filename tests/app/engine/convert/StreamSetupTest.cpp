// Which streams a conversion keeps and with which codec.
#include "app/engine/convert/MCConvertTask.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/engine/convert/ConvertTestParams.h"
#include "tests/app/engine/convert/OutputProbe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace tw::engine;

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// One second of 160x120 test pattern at 10 frames a second, and one second of a 440 Hz tone at
// 44100 Hz made stereo by -ac 2; the tests join these lavfi inputs with encoder options and an
// output path into one FFmpeg command line.
const std::string kVideo = "-f lavfi -i testsrc=size=160x120:rate=10:duration=1";
const std::string kAudio = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2";

// Asks for the source's audio codec as the video page does; the output's
// container cannot hold it.
struct Unfit {
  // Used as the test's name suffix by the instantiation's name generator, so it may hold only
  // letters, digits and underscores.
  const char* name;
  // FFmpeg encoder options used to write the source file, so its audio really is in the codec
  // under test.
  const char* codecs;
  const char* ext;
  // An AVCodecID put into codecIds for the audio stream, standing for the codec the page would
  // carry over from the source.
  int audioCodec;
  int flacLevel;  // the page puts its bit rate there for FLAC
};

class UnfitCodecs : public ::testing::TestWithParam<Unfit> {};

// The source keeps an audio codec that its own container accepts, the output is MP4 and codecIds
// asks for that same codec; the conversion must still succeed, with AAC audio. The peak is
// measured over [0.2, 0.8) s to stay clear of the clip's first and last moments, and a value above
// 0.05 shows the fallback stream carries the tone rather than silence.
TEST_P(UnfitCodecs, FallBackToTheContainersDefault) {
  const Unfit c = GetParam();
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/in." + c.ext;
  ASSERT_TRUE(fixtures::RunFfmpeg(kVideo + " " + kAudio + " " + c.codecs + " " + in));
  MCConvertParam p = convtest::Software();
  p.codecIds[AVMEDIA_TYPE_AUDIO] = c.audioCodec;
  p.flacLevel = c.flacLevel;
  p.audioBitRate = 128;
  const std::string out = folder + "/out.mp4";
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, out, p), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(out);
  ASSERT_NE(o.Find("video"), nullptr);
  const probe::Stream* a = o.Find("audio");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codec, "aac");
  EXPECT_GT(probe::AudioPeak(out, 0.2, 0.8), 0.05);
}

// The lambda names each instance after Unfit::name, giving names such as
// Table/UnfitCodecs.FallBackToTheContainersDefault/pcm_mov.
INSTANTIATE_TEST_SUITE_P(
    Table, UnfitCodecs,
    ::testing::Values(Unfit{"pcm_mov", "-c:v libx264 -c:a pcm_s16le", "mov", AV_CODEC_ID_PCM_S16LE, -1},
                      Unfit{"pcm_avi", "-c:v mjpeg -c:a pcm_s16le", "avi", AV_CODEC_ID_PCM_S16LE, -1},
                      Unfit{"flac_mkv", "-c:v libx264 -c:a flac", "mkv", AV_CODEC_ID_FLAC, 128000}),
    [](const auto& info) { return std::string(info.param.name); });

// Default parameters with a FLAC output: 128000 lies far outside the encoder's compression levels,
// yet conversion must succeed and still produce a FLAC stream.
TEST(StreamSetup, CompressionLevelOutOfRangeIsNotPassedToTheEncoder) {
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/in.wav";
  ASSERT_TRUE(fixtures::RunFfmpeg(kAudio + " " + in));
  MCConvertParam p;
  p.flacLevel = 128000;
  MCConvertTask task;
  ASSERT_EQ(task.Convert(in, folder + "/out.flac", p), 0) << task.GetError().where << " " << task.GetError().message;
  const probe::Output o = probe::Read(folder + "/out.flac");
  ASSERT_NE(o.Find("audio"), nullptr);
  EXPECT_EQ(o.Find("audio")->codec, "flac");
}

// A Matroska file whose codec name for one track is made unknown.
std::string Undecodable(const std::string& folder, const std::string& from, const std::string& to) {
  // Returns an empty string when FFmpeg fails or `from` is not found; callers assert on that.
  const std::string plain = folder + "/plain.mkv";
  if (!fixtures::RunFfmpeg(kVideo + " " + kAudio + " -c:v libx264 -c:a aac " + plain)) return "";
  std::ifstream in(plain, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = bytes.find(from);
  if (at == std::string::npos) return "";
  // Only the first match is overwritten, and exactly to.size() bytes; with the equal-length pairs
  // used here, every offset and element size in the file stays as it was.
  bytes.replace(at, to.size(), to);
  const std::string p = folder + "/broken.mkv";
  // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
  // before the path is returned.
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// Breaking the video codec ID and then the audio one, each run must fail at setup with the decoder
// error both returned and recorded, and must create no output file.
TEST(StreamSetup, WantedStreamWithoutDecoderIsAnError) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"V_MPEG4/ISO/AVC", "V_MPEG4/ISO/QQQ"},
                                 std::pair<std::string, std::string>{"A_AAC", "A_QQQ"}}) {
    const std::string folder = fixtures::NewFolder();
    const std::string in = Undecodable(folder, from, to);
    ASSERT_FALSE(in.empty()) << from;
    const std::string out = folder + "/out.mp4";
    MCConvertTask task;
    EXPECT_EQ(task.Convert(in, out, convtest::Software()), AVERROR_DECODER_NOT_FOUND) << from;
    EXPECT_EQ(task.GetError().code, AVERROR_DECODER_NOT_FOUND) << from;
    EXPECT_EQ(task.GetError().where, "StateInit::StateHandle") << from;
    EXPECT_FALSE(probe::Exists(out)) << from;
    // Leaving the stream out is the way to convert the rest.
    MCConvertParam rest = convtest::Software();
    (from[0] == 'V' ? rest.keepVideo : rest.keepAudio) = false;
    // A fresh task runs the second attempt; the ternary above clears keepVideo for the "V_" pair
    // and keepAudio for the "A_" pair.
    MCConvertTask again;
    EXPECT_EQ(again.Convert(in, out, rest), 0) << from << " " << again.GetError().message;
  }
}

TEST(StreamSetup, MissingEncoderIsNamedAsTheCause) {
  // The test only holds where this FFmpeg build has no AMR-NB encoder, so it is skipped otherwise.
  if (avcodec_find_encoder(AV_CODEC_ID_AMR_NB)) GTEST_SKIP() << "this FFmpeg has an AMR encoder";
  const std::string folder = fixtures::NewFolder();
  const std::string in = folder + "/in.wav";
  ASSERT_TRUE(fixtures::RunFfmpeg(kAudio + " " + in));
  MCConvertTask task;
  EXPECT_EQ(task.Convert(in, folder + "/out.amr", MCConvertParam{}), AVERROR_ENCODER_NOT_FOUND);
  EXPECT_EQ(task.GetError().code, AVERROR_ENCODER_NOT_FOUND);
  EXPECT_EQ(task.GetError().where, "StateInit::StateHandle");
  EXPECT_FALSE(probe::Exists(folder + "/out.amr"));
}

}  // namespace
