/*
 * Checks the encoder capability queries against the linked FFmpeg libraries. It covers the sample
 * rates and channel counts an encoder accepts, the fitting of bitrate, sample rate and channel
 * count to a codec, and the hardware encoder names tried for a codec. Encoders are looked up by
 * name in the libraries themselves, so the expected lists are those of the encoders this build
 * carries.
 */
#include "app/engine/EncoderCaps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tw::engine;

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Ints = std::vector<int>;

TEST(EncoderCaps, SampleRatesByEncoder) {
  // A null encoder and an unknown name both give an empty list rather than failing.
  EXPECT_TRUE(GetEncoderSampleRates(nullptr).empty());
  EXPECT_EQ(GetEncoderSampleRatesByName("ac3"), (Ints{32000, 44100, 48000}));
  EXPECT_EQ(GetEncoderSampleRatesByName("aac"),
            (Ints{16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000}));
  // pcm_s16le offers twelve rates, and flac's list ends at 384000.
  EXPECT_EQ(GetEncoderSampleRatesByName("pcm_s16le").size(), 12u);
  EXPECT_EQ(GetEncoderSampleRatesByName("flac").back(), 384000);
  // The MP3 encoder publishes its own list; it comes back sorted.
  const Ints mp3 = GetEncoderSampleRatesByName("libmp3lame");
  ASSERT_FALSE(mp3.empty());
  EXPECT_TRUE(std::is_sorted(mp3.begin(), mp3.end()));
  EXPECT_EQ(mp3.front(), 8000);
  EXPECT_EQ(mp3.back(), 48000);
  EXPECT_TRUE(GetEncoderSampleRatesByName("no_such_encoder").empty());
}

TEST(EncoderCaps, ChannelsByEncoder) {
  EXPECT_TRUE(GetEncoderChannels(nullptr).empty());
  // pcm_s16le takes any channel count from 1 to 8.
  EXPECT_EQ(GetEncoderChannels(avcodec_find_encoder_by_name("pcm_s16le")),
            (Ints{1, 2, 3, 4, 5, 6, 7, 8}));
  // Debian 12's FFmpeg carries libopus; without it this check would be moot.
  const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
  // ASSERT stops the test with this message if the encoder is absent, instead of crashing on a
  // null codec below.
  ASSERT_NE(opus, nullptr) << "FFmpeg without the libopus encoder";
  // Here 3 and 4 channels are missing from the list.
  EXPECT_EQ(GetEncoderChannels(opus), (Ints{1, 2, 5, 6, 7, 8}));
  const Ints mp3 = GetEncoderChannels(avcodec_find_encoder_by_name("libmp3lame"));
  EXPECT_EQ(mp3, (Ints{1, 2}));
}

TEST(EncoderCaps, FitsAudioParametersToTheCodec) {
  // Inputs and expected outputs of one fit; the three values are passed by reference and adjusted
  // in place.
  struct Case {
    int codec;
    int64_t rate_in;
    int sr_in;
    int ch_in;
    int64_t rate_out;
    int sr_out;
    int ch_out;
  };
  // Traced results: MP2 at 100000 with 44100 Hz becomes 112000 with 24000 Hz, and MP2 at 500000 is
  // capped at 384000 with 44100 Hz kept. MP3 at 24000 drops to 8000 Hz. AC3 at 32000 with 6
  // channels becomes 32000 Hz with 4 channels. AMR-NB is set to 8000 Hz mono. The AAC row comes
  // back unchanged, values 1, 2 and 3 included.
  const Case cases[] = {
      {AV_CODEC_ID_MP2, 100000, 44100, 2, 112000, 24000, 2},
      {AV_CODEC_ID_MP2, 144000, 44100, 2, 144000, 24000, 2},
      {AV_CODEC_ID_MP2, 192000, 22050, 2, 192000, 48000, 2},
      {AV_CODEC_ID_MP2, 128000, 44100, 2, 128000, 44100, 2},
      {AV_CODEC_ID_MP2, 500000, 44100, 2, 384000, 44100, 2},
      {AV_CODEC_ID_MP3, 128000, 22050, 2, 128000, 32000, 2},
      {AV_CODEC_ID_MP3, 144000, 44100, 2, 144000, 24000, 2},
      {AV_CODEC_ID_MP3, 24000, 44100, 2, 24000, 8000, 2},
      {AV_CODEC_ID_MP3, 48000, 44100, 2, 48000, 32000, 2},
      {AV_CODEC_ID_MP3, 64000, 44100, 2, 64000, 44100, 2},
      {AV_CODEC_ID_AC3, 32000, 48000, 6, 32000, 32000, 4},
      {AV_CODEC_ID_AC3, 192000, 48000, 6, 192000, 48000, 6},
      {AV_CODEC_ID_AMR_NB, 12200, 44100, 2, 12200, 8000, 1},
      {AV_CODEC_ID_AAC, 1, 2, 3, 1, 2, 3},
  };
  for (const auto& c : cases) {
    int64_t rate = c.rate_in;
    int sr = c.sr_in;
    int ch = c.ch_in;
    FitAudioEncoderParams(c.codec, rate, sr, ch);
    EXPECT_EQ(rate, c.rate_out) << c.codec << " " << c.rate_in;
    EXPECT_EQ(sr, c.sr_out) << c.codec << " " << c.rate_in;
    EXPECT_EQ(ch, c.ch_out) << c.codec << " " << c.rate_in;
  }
}

TEST(EncoderCaps, HardwareEncodersInTrialOrderWithoutAmd) {
  // With no usable AMF runtime no AMF encoders are listed; NVENC comes before QSV, VP9 has only
  // QSV and MPEG-4 has none.
  EXPECT_FALSE(IsAmfRuntimeUsable());
  using Names = std::vector<std::string>;
  EXPECT_EQ(GetHwEncoderNames(AV_CODEC_ID_H264), (Names{"h264_nvenc", "h264_qsv"}));
  EXPECT_EQ(GetHwEncoderNames(AV_CODEC_ID_HEVC), (Names{"hevc_nvenc", "hevc_qsv"}));
  EXPECT_EQ(GetHwEncoderNames(AV_CODEC_ID_VP9), (Names{"vp9_qsv"}));
  EXPECT_TRUE(GetHwEncoderNames(AV_CODEC_ID_MPEG4).empty());
}

}  // namespace
