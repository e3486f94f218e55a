/*
 * Tests ChooseOutputFormat, CaSourceBitRate and CaTaskCompress::MakeConvertParam on hand-built
 * sources and settings, with no media files. Settings builds the user's choice and Source builds
 * the incoming stream as a CaOutputChoice. Each test feeds them to ChooseOutputFormat and checks
 * the chosen bit rate or quality, sample rate and channels, or it checks the codec, container and
 * flags that MakeConvertParam derives from a choice.
 */
#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/tasks/CaOutputChoice.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCompress.h"

using namespace tw::engine;
using namespace tw::modules::audiovideo;

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// Type 1 stores the setting as a size share. Any other type, including an unknown one such as 5,
// stores it as a level.
CaConvertParams Settings(int format, int type, int setting) {
  CaConvertParams p;
  p.format = CaFormatInfo::FromId(format);
  p.type = type;
  if (type == 1)
    p.type_compress_size = setting;
  else
    p.type_compress_level = setting;
  return p;
}

// CaOutputChoice is filled in the order format, channels, rate, value, so the argument order is
// rearranged and kbps lands in value.
CaOutputChoice Source(int format, double kbps, int rate = 44100, int channels = 2) {
  return CaOutputChoice{format, channels, rate, kbps};
}

TEST(CaOutputChoice, BitRatesOfTheFastLevels) {
  struct Case {
    double source;
    int level;
    double expected;
  } cases[] = {{128, 0, 56}, {128, 1, 32}, {128, 2, 8}, {128, 7, 128}, {320, 0, 112},
               {320, 1, 48}, {100, 7, 112}, {0, 0, 48},  {0, 7, 96}};
  for (const Case& c : cases) {
    const CaOutputChoice out = ChooseOutputFormat(Source(kCaFormatMp3, c.source), Settings(kCaFormatMp3, 0, c.level));
    EXPECT_EQ(out.value, c.expected) << c.source << " kbit/s, level " << c.level;
    // No MP3 level in these rows changes the sample rate or the channel count.
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.channels, 2);
  }
}

TEST(CaOutputChoice, BitRatesOfTheSizeShares) {
  // Index i is the share setting from 0 to 8. At 128 kbit/s shares 4 and 5 both give 64, and at
  // 320 kbit/s shares 7 and 8 both give 256.
  const double at128[] = {8, 24, 32, 48, 64, 64, 80, 96, 112};
  const double at320[] = {32, 64, 96, 128, 160, 192, 224, 256, 256};
  for (int i = 0; i < 9; ++i) {
    // Format 0 is the MP3 row, as ParametersOfEachOutputRow shows.
    EXPECT_EQ(ChooseOutputFormat(Source(0, 128), Settings(0, 1, i)).value, at128[i]) << i;
    EXPECT_EQ(ChooseOutputFormat(Source(0, 320), Settings(0, 1, i)).value, at320[i]) << i;
  }
  EXPECT_EQ(ChooseOutputFormat(Source(0, 0), Settings(0, 1, 4)).value, 48);
}

// A source that states no bit rate is no source at the lowest rate: a
// lossless one is taken at the rate of its samples, one that tells nothing
// at the middle of the output's choices.
TEST(CaOutputChoice, AnUnknownBitRateIsTakenFromWhatIsKnown) {
  // Worked estimates: FLAC at 48000 Hz, 2 channels and 16 bits gives 48000*2*16 = 1536 kbit/s.
  // PCM_S24LE reporting 0 bits still gives 48000*2*24 = 2304. A stated 900 is kept. A lossy
  // source, or a lossless one of unknown depth, gives 0.
  struct Case {
    const char* name;
    AVCodecID codec;
    double kbps;
    int bits;
    double expected;  // kbit/s the choice starts from
  } cases[] = {{"flac without a length", AV_CODEC_ID_FLAC, 0, 16, 1536},
               {"pcm", AV_CODEC_ID_PCM_S24LE, 0, 0, 2304},
               {"flac that states its rate", AV_CODEC_ID_FLAC, 900, 16, 900},
               {"lossy", AV_CODEC_ID_MP3, 0, 16, 0},
               {"lossless of unknown depth", AV_CODEC_ID_FLAC, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MCAudioStreamInfo audio;
    audio.codecId = c.codec;
    audio.bitRate = c.kbps;
    audio.bitsPerRawSample = c.bits;
    audio.sampleRate = 48000;
    audio.channels = 2;
    const double kbps = CaSourceBitRate(audio);
    EXPECT_EQ(kbps, c.expected);
    for (int type : {0, 1}) {
      for (int setting = 0; setting < 9; ++setting) {
        const CaConvertParams settings = Settings(kCaFormatMp3, type, setting);
        // A zero estimate must choose exactly what a 96 kbit/s source would, across both modes and
        // all nine settings.
        const double assumed = c.expected > 0 ? c.expected : 96;  // the middle of MP3's eighteen choices
        EXPECT_EQ(ChooseOutputFormat(Source(kCaFormatFlac, kbps, 48000), settings).value,
                  ChooseOutputFormat(Source(kCaFormatFlac, assumed, 48000), settings).value)
            << type << "/" << setting;
      }
    }
  }
  // With nothing known, an output that keeps the whole share takes its
  // middle choice, in every row.
  const std::pair<int, double> middles[] = {{kCaFormatMp3, 96}, {kCaFormatM4a, 56}, {8 /* AC3 */, 128}};
  // With a 0 kbit/s source at level 7 the choices are 96 for MP3, 56 for M4A and 128 for format 8.
  for (const auto& [format, middle] : middles)
    EXPECT_EQ(ChooseOutputFormat(Source(format, 0), Settings(format, 0, 7)).value, middle) << format;
}

TEST(CaOutputChoice, WavRatesAndChannels) {
  struct Case {
    int type, setting, rate, channels;
  } cases[] = {{0, 0, 16000, 2}, {0, 1, 11025, 2}, {0, 2, 8000, 1}, {1, 4, 44100, 1}};
  for (const Case& c : cases) {
    // 1411 kbit/s is 44100*2*16 PCM. Level 0 gives 16000 Hz stereo, level 1 gives 11025 Hz stereo
    // and level 2 gives 8000 Hz mono. Share 4 keeps 44100 Hz but goes mono.
    const CaOutputChoice out = ChooseOutputFormat(Source(kCaFormatWav, 1411), Settings(kCaFormatWav, c.type, c.setting));
    EXPECT_EQ(out.sampleRate, c.rate) << c.type << "/" << c.setting;
    EXPECT_EQ(out.channels, c.channels) << c.type << "/" << c.setting;
  }
}

TEST(CaOutputChoice, OggAndFlacTakeTheirQualityStepsNeverTheSourceRate) {
  // Modes 0, 1 and 5 with setting 0 all give Ogg quality 2 and FLAC level 12, whatever the 500 or
  // 900 kbit/s source rate.
  for (int type : {0, 1, 5}) {
    const CaOutputChoice ogg = ChooseOutputFormat(Source(kCaFormatOgg, 500), Settings(kCaFormatOgg, type, 0));
    EXPECT_EQ(ogg.value, 2) << type;
    const CaOutputChoice flac = ChooseOutputFormat(Source(kCaFormatFlac, 900), Settings(kCaFormatFlac, type, 0));
    EXPECT_EQ(flac.value, 12) << type;
    EXPECT_EQ(CaTaskCompress::MakeConvertParam(flac).flacLevel, 12);
  }
  // Level 0 keeps the source's stream; WAV computes one in both modes.
  const CaOutputChoice ogg = ChooseOutputFormat(Source(kCaFormatOgg, 500, 48000, 2), Settings(kCaFormatOgg, 0, 0));
  EXPECT_EQ(ogg.sampleRate, 48000);
  // FLAC in size mode at share 8 keeps the 48000 Hz stereo stream.
  const CaOutputChoice flac = ChooseOutputFormat(Source(kCaFormatFlac, 900, 48000, 2), Settings(kCaFormatFlac, 1, 8));
  EXPECT_EQ(flac.channels, 2);
  EXPECT_EQ(flac.sampleRate, 48000);
}

// An unknown mode keeps the stream but still picks a rate the output's list
// offers: MP4 audio is AAC at one of its own rates.
TEST(CaOutputChoice, AnUnknownModeStillChoosesFromTheRowsList) {
  // Unknown mode 5 with a 900 kbit/s source yields 320, not 900.
  const CaOutputChoice m4a = ChooseOutputFormat(Source(kCaFormatM4a, 900), Settings(kCaFormatM4a, 5, 0));
  EXPECT_EQ(m4a.value, 320);
  const MCConvertParam param = CaTaskCompress::MakeConvertParam(m4a);
  // Slot 1 of codecIds holds the audio codec in every case of these tests.
  EXPECT_EQ(param.codecIds[1], AV_CODEC_ID_AAC);
  EXPECT_EQ(param.audioBitRate, 320);
  // Outputs other than FLAC carry -1 as flacLevel, and M4A is always re-encoded without video.
  EXPECT_EQ(param.flacLevel, -1);
  EXPECT_FALSE(param.allowStreamCopy);
  EXPECT_FALSE(param.keepVideo);
}

TEST(CaOutputChoice, ParametersOfEachOutputRow) {
  struct Case {
    int id;
    int codec;
    std::string container;
  } cases[] = {{0, AV_CODEC_ID_MP3, ""},    {1, AV_CODEC_ID_PCM_S16LE, ""}, {2, AV_CODEC_ID_VORBIS, ""},
               {3, AV_CODEC_ID_FLAC, ""},   {4, AV_CODEC_ID_MP2, ""},       {5, AV_CODEC_ID_AAC, ""},
               {6, AV_CODEC_ID_AAC, "ipod"}, {8, AV_CODEC_ID_AC3, ""},      {10, AV_CODEC_ID_WMAV2, ""}};
  for (const Case& c : cases) {
    // The value 4 plays no part here, since only the codec and container are checked. Id 6 is the
    // only row with a container, "ipod".
    const MCConvertParam p = CaTaskCompress::MakeConvertParam(CaOutputChoice{c.id, 2, 44100, 4});
    EXPECT_EQ(p.codecIds[1], c.codec) << c.id;
    EXPECT_EQ(p.container, c.container) << c.id;
  }
  // For Ogg the choice's value becomes vorbisQuality. For WAV no audio bit rate is set (-1) even
  // with value 1411.
  EXPECT_EQ(CaTaskCompress::MakeConvertParam(CaOutputChoice{kCaFormatOgg, 2, 44100, 2}).vorbisQuality, 2);
  EXPECT_EQ(CaTaskCompress::MakeConvertParam(CaOutputChoice{kCaFormatWav, 2, 44100, 1411}).audioBitRate, -1.0);
}

}  // namespace
