/*
 * Checks encoder setup helpers and MCMuxerBase directly, without running a full conversion. Each
 * test builds codec contexts, frames or codec parameters by hand. It passes them to
 * MapHwEncoderOptions, SetUpEncoderContext, MakeFloatSamplesSafe or the muxer, then reads back the
 * fields and dictionary entries those calls rewrite. Muxer tests call InitOutputFmt first, because
 * the last muxer test shows that AddStream, WriteHead and WriteTrailer fail with EINVAL before it.
 */
#include "app/engine/convert/EncoderSetup.h"
#include "app/engine/convert/MCEnCoderBase.h"
#include "app/engine/convert/MCMuxerBase.h"

#include "tests/app/engine/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tw::engine;

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

TEST(MapHwEncoderOptions, NvencPresetAndQuality) {
  const AVCodec* nvenc = avcodec_find_encoder_by_name("h264_nvenc");
  // Skips the test when the linked FFmpeg lacks h264_nvenc.
  if (!nvenc) GTEST_SKIP() << "this FFmpeg has no nvenc encoder";
  CodecContextPtr ctx(avcodec_alloc_context3(nvenc));
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "preset", "veryfast", 0);
  av_dict_set(&opts, "crf", "23", 0);
  av_dict_set(&opts, "tune", "film", 0);
  // The expected mapping: preset veryfast becomes fast, crf 23 becomes a qmin/qmax range of 21 to
  // 26, and tune and crf are removed without refs being added.
  MapHwEncoderOptions(ctx.get(), &opts);
  EXPECT_STREQ(av_dict_get(opts, "preset", nullptr, 0)->value, "fast");
  EXPECT_EQ(av_dict_get(opts, "refs", nullptr, 0), nullptr);
  EXPECT_EQ(av_dict_get(opts, "tune", nullptr, 0), nullptr);
  EXPECT_EQ(av_dict_get(opts, "crf", nullptr, 0), nullptr);
  EXPECT_EQ(ctx->qmin, 21);
  EXPECT_EQ(ctx->qmax, 26);
  av_dict_free(&opts);
  // A preset outside the table maps nothing.
  CodecContextPtr other(avcodec_alloc_context3(nvenc));
  av_dict_set(&opts, "preset", "turbo", 0);
  MapHwEncoderOptions(other.get(), &opts);
  EXPECT_STREQ(av_dict_get(opts, "preset", nullptr, 0)->value, "turbo");
  EXPECT_EQ(av_dict_get(opts, "refs", nullptr, 0), nullptr);
  av_dict_free(&opts);
}

TEST(MCEnCoderBase, GroupOfPicturesFollowsThePictureSize) {
  // Each tuple gives the picture size and the gop_size that SetUpEncoderContext must choose for
  // it.
  for (const auto& [w, h, gop] : {std::tuple{1920, 1080, 250}, std::tuple{3840, 2160, 86}}) {
    // The context has no codec and is filled by hand with the fields the setup reads.
    CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
    ctx->codec_type = AVMEDIA_TYPE_VIDEO;
    ctx->codec_id = AV_CODEC_ID_H264;
    ctx->width = w;
    ctx->height = h;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
    AVDictionary* opts = nullptr;
    SetUpEncoderContext(ctx.get(), &opts, avcodec_find_encoder_by_name("libx264"));
    EXPECT_EQ(ctx->gop_size, gop) << w;
    av_dict_free(&opts);
  }
}

TEST(MCEnCoderBase, MpegTwoAtLowFrameRateGetsTwentyFour) {
  CodecContextPtr ctx(avcodec_alloc_context3(nullptr));
  ctx->codec_type = AVMEDIA_TYPE_VIDEO;
  ctx->codec_id = AV_CODEC_ID_MPEG2VIDEO;
  ctx->width = 64;
  ctx->height = 48;
  // 15 fps is not one of MPEG-2's standard frame rates, and the setup must raise the time base to
  // 1/24.
  ctx->time_base = AVRational{1, 15};
  AVDictionary* opts = nullptr;
  SetUpEncoderContext(ctx.get(), &opts, avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO));
  EXPECT_EQ(ctx->time_base.den, 24);
  EXPECT_EQ(ctx->time_base.num, 1);
  av_dict_free(&opts);
}

TEST(MCEnCoderBase, FloatSamplesAreMadeSafe) {
  FramePtr f(av_frame_alloc());
  f->format = AV_SAMPLE_FMT_FLTP;
  // With one channel, the single FLTP plane holds all four samples.
  av_channel_layout_default(&f->ch_layout, 1);
  f->nb_samples = 4;
  ASSERT_EQ(av_frame_get_buffer(f.get(), 0), 0);
  auto* s = reinterpret_cast<float*>(f->data[0]);
  s[0] = NAN;
  s[1] = 1.5f;
  s[2] = -INFINITY;
  s[3] = 0.25f;
  // NaN and infinities must become 0, and values above 1.0 must be clamped to 1.0, while in-range
  // samples stay unchanged.
  MakeFloatSamplesSafe(f.get(), AV_SAMPLE_FMT_FLTP);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[1], 1.0f);
  EXPECT_EQ(s[2], 0.0f);
  EXPECT_EQ(s[3], 0.25f);
}

// Input rate and channel count, and the values AddStream must rewrite them to for that container.
struct MuxCase {
  const char* name;
  int rate;
  int channels;
  int wantRate;
  int wantChannels;
};

TEST(MCMuxerBase, ContainersCorrectAudioStreams) {
  const std::string folder = fixtures::NewFolder();
  // flv turns 48000 Hz six channels into 44100 stereo but keeps 22050. wtv raises 32000 to 44100
  // but keeps 48000. mxf moves 44100 to 48000.
  const MuxCase cases[] = {{"flv", 48000, 6, 44100, 2}, {"flv", 22050, 2, 22050, 2},
                           {"wtv", 32000, 2, 44100, 2}, {"wtv", 48000, 2, 48000, 2},
                           {"mxf", 44100, 2, 48000, 2}};
  for (const MuxCase& c : cases) {
    MCMuxerBase muxer;
    ASSERT_EQ(muxer.InitOutputFmt((folder + "/o." + c.name).c_str(), c.name), 0) << c.name;
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = c.rate;
    av_channel_layout_default(&par->ch_layout, c.channels);
    AVRational tb{1, c.rate};
    // AddStream edits par in place, so the same struct is read back afterwards.
    EXPECT_EQ(muxer.AddStream(par, &tb), 0);
    EXPECT_EQ(par->sample_rate, c.wantRate) << c.name << c.rate;
    EXPECT_EQ(par->ch_layout.nb_channels, c.wantChannels) << c.name;
    avcodec_parameters_free(&par);
  }
}

TEST(MCMuxerBase, ContainersCorrectVideoTimeBases) {
  const std::string folder = fixtures::NewFolder();
  struct Case {
    const char* name;
    AVRational in;
    AVRational want;
  };
  // mxf moves 1/25 to 1/30 and 1/50 to 1/60. gif coarsens 1/1000 to 1/100 and leaves 1/25 alone.
  for (const Case& c : {Case{"mxf", {1, 25}, {1, 30}}, Case{"mxf", {1, 50}, {1, 60}},
                        Case{"gif", {1, 1000}, {1, 100}}, Case{"gif", {1, 25}, {1, 25}}}) {
    MCMuxerBase muxer;
    ASSERT_EQ(muxer.InitOutputFmt((folder + "/o." + c.name).c_str(), c.name), 0);
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = std::string(c.name) == "gif" ? AV_CODEC_ID_GIF : AV_CODEC_ID_MPEG2VIDEO;
    par->width = 64;
    par->height = 48;
    AVRational tb = c.in;
    ASSERT_EQ(muxer.AddStream(par, &tb), 0);
    // av_cmp_q compares the values as rationals, so an unreduced 2/60 would also equal 1/30.
    EXPECT_EQ(av_cmp_q(tb, c.want), 0) << c.name << " " << tb.num << "/" << tb.den;
    avcodec_parameters_free(&par);
  }
}

TEST(MCMuxerBase, CallsBeforeInitFailAndNoFileIsCreatedEarly) {
  MCMuxerBase muxer;
  AVRational tb{1, 25};
  AVCodecParameters* par = avcodec_parameters_alloc();
  EXPECT_EQ(muxer.AddStream(par, &tb), AVERROR(EINVAL));
  EXPECT_EQ(muxer.WriteHead(nullptr), AVERROR(EINVAL));
  EXPECT_EQ(muxer.WriteTrailer(), AVERROR(EINVAL));
  // Each failing call overwrites error.where, so it names the last one called.
  EXPECT_EQ(muxer.error.where, "MCMuxerBase::WriteTrailer");
  avcodec_parameters_free(&par);
  const std::string path = fixtures::NewFolder() + "/o.mp4";
  MCMuxerBase early;
  // A null format name lets the extension choose. Initialising must not create the file yet, so
  // the fopen below has to fail.
  ASSERT_EQ(early.InitOutputFmt(path.c_str(), nullptr), 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) std::fclose(f);
}

TEST(MCMuxerBase, DefaultCodecsFollowTheOverrideTables) {
  const std::string folder = fixtures::NewFolder();
  struct Case {
    const char* ext;
    int video;
    int audio;
  };
  for (const Case& c : {Case{"avi", AV_CODEC_ID_H264, -1}, Case{"webm", AV_CODEC_ID_VP8, AV_CODEC_ID_VORBIS},
                        Case{"wmv", AV_CODEC_ID_MPEG4, -1}, Case{"mkv", -1, AV_CODEC_ID_AAC},
                        Case{"ts", AV_CODEC_ID_H264, -1}}) {
    MCMuxerBase muxer;
    ASSERT_EQ(muxer.InitOutputFmt((folder + "/o." + c.ext).c_str(), nullptr), 0) << c.ext;
    // A value of -1 in the row marks a slot the test does not check.
    const MCDefaultCodecs d = muxer.GetDefaultCodecs();
    if (c.video >= 0) { EXPECT_EQ(d.video, c.video) << c.ext; }
    if (c.audio >= 0) { EXPECT_EQ(d.audio, c.audio) << c.ext; }
  }
}

}  // namespace
