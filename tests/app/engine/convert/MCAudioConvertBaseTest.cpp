/*
 * Drives the audio conversion stage directly with hand-built codec contexts and frames. A test
 * calls InitConvert with decoder and encoder settings, feeds frames through SendFrameConvert and
 * pulls output with GetFrameConvert until it stops returning 0. ResetConvert then flushes what was
 * held back, after which the stage reports AVERROR_EOF. The cases cover frame sizing for the
 * encoder, padding of the last frame, an unavailable effect, silence inserted for gaps in time
 * stamps, and rebuilding the filter chain when the input format changes.
 */
#include "app/engine/convert/MCAudioConvertBase.h"

#include "app/engine/AudioEffectAvailability.h"

#include <gtest/gtest.h>

using namespace tw::engine;

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

CodecContextPtr AudioContext(AVSampleFormat fmt, int rate, int channels, int frameSize) {
  // No codec is attached; the context only carries the sample format, rate, layout and frame size
  // handed to the stage.
  CodecContextPtr c(avcodec_alloc_context3(nullptr));
  c->sample_fmt = fmt;
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, channels);
  c->frame_size = frameSize;
  return c;
}

// Builds a planar float frame with every sample of every channel set to value, so each channel has
// its own plane in extended_data.
FramePtr Tone(int rate, int samples, int64_t pts, float value = 0.5f, int channels = 2) {
  FramePtr f(av_frame_alloc());
  f->format = AV_SAMPLE_FMT_FLTP;
  f->sample_rate = rate;
  av_channel_layout_default(&f->ch_layout, channels);
  f->nb_samples = samples;
  av_frame_get_buffer(f.get(), 0);
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < samples; ++i) reinterpret_cast<float*>(f->extended_data[c])[i] = value;
  }
  f->pts = pts;
  return f;
}

// Everything the stage hands out until it needs input (or ends).
std::vector<FramePtr> Drain(MCAudioConvertBase& stage) {
  std::vector<FramePtr> out;
  for (;;) {
    FramePtr f(av_frame_alloc());
    if (stage.GetFrameConvert(f.get()) != 0) break;
    out.push_back(std::move(f));
  }
  return out;
}

int64_t Samples(const std::vector<FramePtr>& frames) {
  int64_t n = 0;
  for (const auto& f : frames) n += f->nb_samples;
  return n;
}

TEST(MCAudioConvertBase, EncoderWithoutFrameSizeGetsFramesOf2048) {
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_S16, 44100, 2, 0);
  MCAudioConvertBase stage{MCEffectParam{}};
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  FramePtr in = Tone(44100, 5000, 0);
  ASSERT_EQ(stage.SendFrameConvert(in.get()), 0);
  auto out = Drain(stage);
  // 5000 samples fill two frames of 2048 (4096); the remaining 904 stay held until a flush.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->nb_samples, 2048);
  EXPECT_EQ(out[0]->format, AV_SAMPLE_FMT_S16);
}

TEST(MCAudioConvertBase, LastFrameIsPaddedToAFullFrame) {
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 1152);
  MCAudioConvertBase stage{MCEffectParam{}};
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  FramePtr in = Tone(44100, 1000, 0);
  ASSERT_EQ(stage.SendFrameConvert(in.get()), 0);
  // 1000 samples are fewer than the encoder's 1152, so nothing comes out until ResetConvert
  // flushes them as one frame padded up to 1152.
  EXPECT_TRUE(Drain(stage).empty());
  stage.ResetConvert();
  auto out = Drain(stage);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->nb_samples, 1152);
  FramePtr f(av_frame_alloc());
  EXPECT_EQ(stage.GetFrameConvert(f.get()), AVERROR_EOF);
}

TEST(MCAudioConvertBase, LastFrameStaysShortWhereTheEncoderTakesIt) {
  for (AVCodecID id : {AV_CODEC_ID_FLAC, AV_CODEC_ID_PCM_S16LE}) {
    auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
    CodecContextPtr enc(avcodec_alloc_context3(avcodec_find_encoder(id)));
    ASSERT_NE(enc, nullptr);
    enc->sample_fmt = AV_SAMPLE_FMT_S16;
    enc->sample_rate = 44100;
    av_channel_layout_default(&enc->ch_layout, 2);
    // FLAC takes a fixed frame size of 4608 and PCM none; for both, the total must be exactly the
    // 5000 samples sent, with no padding added.
    enc->frame_size = id == AV_CODEC_ID_FLAC ? 4608 : 0;
    MCAudioConvertBase stage{MCEffectParam{}};
    ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
    FramePtr in = Tone(44100, 5000, 0);
    ASSERT_EQ(stage.SendFrameConvert(in.get()), 0);
    int64_t total = Samples(Drain(stage));
    stage.ResetConvert();
    total += Samples(Drain(stage));
    EXPECT_EQ(total, 5000) << avcodec_get_name(id);
  }
}

// Without its library vocal separation cannot run: the stage says so
// instead of an input/output failure.
TEST(MCAudioConvertBase, EffectThatIsNotAvailableIsNamedAsSuch) {
  EXPECT_TRUE(AudioEffectAvailable(AE_EFFECT_VOLUME, nullptr));
  // Volume is expected to be available, as a check on the query itself; where separation does
  // work, the rest of this test has nothing to check.
  if (AudioEffectAvailable(AE_EFFECT_SPLEETER, nullptr)) GTEST_SKIP() << "separation works here";
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 1152);
  MCEffectParam effects;  // owns the argument store
  effects.audioEffects.emplace_back(AE_EFFECT_SPLEETER, RAE::__gnrArg());
  MCAudioConvertBase stage{effects};
  EXPECT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), AVERROR(ENOSYS));
  EXPECT_EQ(stage.error.code, AVERROR(ENOSYS));
  EXPECT_EQ(stage.error.message, "所选音效在本机不可用");
}

TEST(MCAudioConvertBase, GapsAreFilledWithSilenceInBoundedPieces) {
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 1024);
  MCAudioConvertBase stage{MCEffectParam{}};
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  stage.fillGaps = true;
  FramePtr a = Tone(44100, 1024, 0);
  ASSERT_EQ(stage.SendFrameConvert(a.get()), 0);
  Drain(stage);
  // 0.5 s after the expected position.
  FramePtr b = Tone(44100, 1024, 1024 + 22050);
  ASSERT_EQ(stage.SendFrameConvert(b.get()), 0);
  // Once the gap is taken in, the expected position is b's start plus its 1024 samples: 1024 +
  // 22050 + 1024 = 24098.
  EXPECT_EQ(stage.nextPts, 1024 + 22050 + 1024);
  stage.ResetConvert();
  auto out = Drain(stage);
  const int64_t total = Samples(out) + 1024 - 1024;  // the first frame stays in the chain
  EXPECT_GE(total, 22050 + 1024);
  // A gap of 0.1 s or less is not filled; the time is still the expected one.
  MCAudioConvertBase small{MCEffectParam{}};
  ASSERT_EQ(small.InitConvert(dec.get(), enc.get(), -1), 0);
  small.fillGaps = true;
  FramePtr c = Tone(44100, 1024, 0);
  small.SendFrameConvert(c.get());
  // 4410 samples is 0.1 s at 44100 Hz, so d is placed right after c and the expected position
  // becomes 1024 + 1024 = 2048.
  FramePtr d = Tone(44100, 1024, 1024 + 4410);
  small.SendFrameConvert(d.get());
  EXPECT_EQ(small.nextPts, 2048);
}

TEST(MCAudioConvertBase, HugeGapDoesNotAllocateItAtOnce) {
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 8000, 1, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_FLTP, 8000, 1, 1024);
  MCAudioConvertBase stage{MCEffectParam{}};
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  stage.fillGaps = true;
  FramePtr a = Tone(8000, 1024, 0, 0.5f, 1);
  ASSERT_EQ(stage.SendFrameConvert(a.get()), 0);
  Drain(stage);
  // At 8000 Hz a time stamp of 2000000000 samples leaves a gap of about 250000 s after the first
  // frame.
  FramePtr b = Tone(8000, 1024, 2000000000LL, 0.5f, 1);
  ASSERT_EQ(stage.SendFrameConvert(b.get()), 0);
  // Pull a few frames only: the silence comes piece by piece, so nothing
  // near 2^31 samples is ever buffered.
  for (int i = 0; i < 20; ++i) {
    FramePtr f(av_frame_alloc());
    ASSERT_EQ(stage.GetFrameConvert(f.get()), 0);
    EXPECT_EQ(f->nb_samples, 1024);
    // Checked after every pull, not only once, so a buffer that grew over time would also fail.
    EXPECT_LT(stage.filter->linker->GetAvailableSamples(), 1 << 16);
  }
  // A time before the expected one is no gap.
  MCAudioConvertBase back{MCEffectParam{}};
  ASSERT_EQ(back.InitConvert(dec.get(), enc.get(), -1), 0);
  back.fillGaps = true;
  FramePtr c = Tone(8000, 1024, 0, 0.5f, 1);
  back.SendFrameConvert(c.get());
  // Time stamp 10 is earlier than the expected 1024, so no silence is added and e follows c at
  // 1024.
  FramePtr e = Tone(8000, 1024, 10, 0.5f, 1);
  back.SendFrameConvert(e.get());
  EXPECT_EQ(back.nextPts, 2048);
}

TEST(MCAudioConvertBase, FormatChangeMidStreamRebuildsTheChain) {
  auto dec = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 0);
  auto enc = AudioContext(AV_SAMPLE_FMT_FLTP, 44100, 2, 1024);
  MCAudioConvertBase stage{MCEffectParam{}};
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  FramePtr a = Tone(44100, 44100, 0);
  ASSERT_EQ(stage.SendFrameConvert(a.get()), 0);
  Drain(stage);
  auto* before = stage.filter.get();
  // Mono at 22050 Hz from now on: the position in time is kept.
  FramePtr b = Tone(22050, 2205, 22050, 0.5f, 1);
  ASSERT_EQ(stage.SendFrameConvert(b.get()), 0);
  EXPECT_NE(stage.filter.get(), before);
  EXPECT_EQ(stage.inSampleRate, 22050);
  EXPECT_EQ(stage.inChannels, 1);
  EXPECT_EQ(stage.nextPts, 22050 + 2205);
  stage.ResetConvert();
  auto out = Drain(stage);
  ASSERT_FALSE(out.empty());
  // The output keeps the encoder's stereo at 44100 Hz whatever the input became.
  EXPECT_EQ(out[0]->ch_layout.nb_channels, 2);
  EXPECT_EQ(out[0]->sample_rate, 44100);
  // A sample-format change alone rebuilds too.
  FramePtr c = Tone(22050, 100, 30000, 0.5f, 1);
  c->format = AV_SAMPLE_FMT_FLTP;
  before = stage.filter.get();
  // Same rate and channel count as the frame before; only the sample format differs.
  FramePtr s16(av_frame_alloc());
  s16->format = AV_SAMPLE_FMT_S16;
  s16->sample_rate = 22050;
  av_channel_layout_default(&s16->ch_layout, 1);
  s16->nb_samples = 100;
  av_frame_get_buffer(s16.get(), 0);
  s16->pts = 30000;
  ASSERT_EQ(stage.SendFrameConvert(s16.get()), 0);
  EXPECT_NE(stage.filter.get(), before);
}

}  // namespace
