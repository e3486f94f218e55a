/*
 * Exercises the stream helpers on streams created in a bare format context. It checks frame-rate
 * sanitising against each stream's r_frame_rate, rotation read from display-matrix side data, and
 * copying an opened encoder's settings onto an output stream. The fixture's context owns every
 * stream NewStream adds, and avformat_free_context releases them with it when the test ends.
 */
#include "app/engine/StreamUtils.h"

#include "app/engine/FfmpegHandles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tw::engine;

extern "C" {
#include <libavutil/display.h>
}

namespace {

struct OutputContextDeleter {
  void operator()(AVFormatContext* ctx) const { avformat_free_context(ctx); }
};

class StreamUtils : public ::testing::Test {
protected:
  // Each call appends another stream to the same context, and the given rate becomes that stream's
  // r_frame_rate, the reference SanitizeFrameRate compares a guess with.
  AVStream* NewStream(AVRational base_rate) {
    AVStream* stream = avformat_new_stream(ctx_.get(), nullptr);
    stream->r_frame_rate = base_rate;
    return stream;
  }
  std::unique_ptr<AVFormatContext, OutputContextDeleter> ctx_{avformat_alloc_context()};
};

TEST_F(StreamUtils, FrameRateIsMadePlausible) {
  struct Case {
    AVRational base;
    AVRational guessed;
    AVRational expected;
  };
  // With a base of 25/1, a guess of 1/25 is read as inverted and 1000/1 is replaced by 30/1. A
  // zero or negative term in the guess falls back to the base, and a 0/0 base leaves a valid guess
  // as it is.
  const Case cases[] = {
      {{25, 1}, {1, 25}, {25, 1}},      // inverted guess
      {{25, 1}, {30000, 1001}, {30000, 1001}},
      {{25, 1}, {1000, 1}, {30, 1}},    // absurdly high
      {{1, 2}, {1, 3}, {1, 3}},         // both slow
      {{0, 0}, {25, 1}, {25, 1}},       // no base rate to compare with
      {{25, 1}, {0, 1}, {25, 1}},       // non-positive terms
      {{25, 1}, {25, 0}, {25, 1}},
      {{25, 1}, {-25, 1}, {25, 1}},
  };
  for (const auto& c : cases) {
    const AVRational got = SanitizeFrameRate(NewStream(c.base), c.guessed);
    EXPECT_EQ(got.num, c.expected.num) << c.guessed.num << "/" << c.guessed.den;
    EXPECT_EQ(got.den, c.expected.den) << c.guessed.num << "/" << c.guessed.den;
  }
}

TEST_F(StreamUtils, RotationComesFromTheDisplayMatrix) {
  EXPECT_EQ(GetStreamRotation(NewStream({25, 1})), 0.0);
  auto rotated = [&](double reported) {
    AVStream* stream = NewStream({25, 1});
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    // This FFmpeg reports the negated angle of what was set.
    av_display_rotation_set(matrix, -reported);
    return GetStreamRotation(stream);
  };
  // Results are kept between 0 and 360 (270 rather than -90), except that an angle a hair below 0
  // stays negative instead of turning into almost 360.
  EXPECT_NEAR(rotated(-90), 90, 1e-6);
  EXPECT_NEAR(rotated(90), 270, 1e-6);
  EXPECT_NEAR(rotated(180), 180, 1e-6);
  const double tiny = rotated(0.001);  // just below 0, not near 360
  EXPECT_LT(tiny, 0);
  EXPECT_GT(tiny, -0.01);

  // A singular matrix (all zero) has no angle.
  AVStream* singular = NewStream({25, 1});
  uint8_t* zero = av_stream_new_side_data(singular, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
  ASSERT_NE(zero, nullptr);
  std::memset(zero, 0, 9 * sizeof(int32_t));
  EXPECT_EQ(GetStreamRotation(singular), 0.0);
}

TEST_F(StreamUtils, OutputStreamTakesTheEncoderSettings) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  ASSERT_NE(codec, nullptr);
  CodecContextPtr enc(avcodec_alloc_context3(codec));
  enc->width = 64;
  enc->height = 48;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = {1, 30};
  // The global-header flag makes the encoder put its headers in extradata when opened, and the
  // stream is expected to receive them.
  enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ASSERT_EQ(avcodec_open2(enc.get(), codec, nullptr), 0);
  AVStream* stream = NewStream({0, 0});
  ASSERT_EQ(InitStreamFromEncoder(stream, enc.get()), 0);
  EXPECT_EQ(stream->codecpar->width, 64);
  EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_MPEG4);
  EXPECT_EQ(stream->time_base.den, 30);
  EXPECT_EQ(stream->avg_frame_rate.num, 30);
  EXPECT_EQ(stream->r_frame_rate.num, 30);
  EXPECT_GT(stream->codecpar->extradata_size, 0);
}

}  // namespace
