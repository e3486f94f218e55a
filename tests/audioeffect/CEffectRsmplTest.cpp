/*
 * Tests CEffectRsmpl directly. Once its input shape is set and Enable(true) is called, the effect
 * buffers pushed samples and converts them to the output format, channel count and rate read from
 * its argument store; when none of these is set, it acts as a plain FIFO. Ramp fills a mono S16
 * buffer with 0, 1, 2 and so on, so positions can be read back from values, and At reads one
 * sample of channel 0. The tests cover offsets, peeking, AVFrame pulls, rate conversion and its
 * drain, Reset, restarts into a new format, and refused layouts.
 */
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/SampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Mono S16 buffer holding 0, 1, 2, ... from `first`.
ae::BufferPtr Ramp(int nb, int first = 0) {
  ae::BufferPtr buf(ae::NewBuffer(1, nb, AE_SMPL_FMT_S16));
  auto* p = reinterpret_cast<int16_t*>(buf[0]);
  for (int i = 0; i < nb; ++i) p[i] = static_cast<int16_t>(first + i);
  return buf;
}

int16_t At(const ae::BufferPtr& buf, int i) { return reinterpret_cast<int16_t*>(buf[0])[i]; }

void SetInput(CEffectRsmpl& effect, int channels, int rate, AESmplFmt fmt) {
  // Index 0 names the effect's only input.
  effect.SetInChannels(channels, 0);
  effect.SetInSampleRate(rate, 0);
  effect.SetInSampleFmt(fmt, 0);
}

TEST(Resampler, WithoutOutputArgumentsItIsAFifo) {
  CEffectRsmpl fifo;
  SetInput(fifo, 1, 8000, AE_SMPL_FMT_S16);
  ae::BufferPtr in = Ramp(100);
  // Before Enable, the effect accepts nothing and answers 0.
  EXPECT_EQ(fifo.PushSamples(in.get(), 100, 0), 0);  // not configured yet
  ASSERT_EQ(fifo.Enable(true), 0);
  EXPECT_EQ(fifo.PushSamples(in.get(), 100, 0), 100);
  EXPECT_EQ(fifo.GetAvailableSamples(), 100);
  ae::BufferPtr out(ae::NewBuffer(1, 101, AE_SMPL_FMT_S16));
  // A pull takes all or nothing: asking for 101 from 100 held returns 0 and removes none.
  EXPECT_EQ(fifo.PullSamples(out.get(), 101), 0);
  EXPECT_EQ(fifo.GetAvailableSamples(), 100);
  EXPECT_EQ(fifo.PullSamples(out.get(), 100), 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(At(out, i), i);
}

TEST(Resampler, OutOfRangeArgumentsKeepTheInputValues) {
  CEffectRsmpl effect;
  SetInput(effect, 2, 44100, AE_SMPL_FMT_FLT);
  // A negative format, zero channels and a float rate are all ignored, so each output getter still
  // reports the input value. Valid values show at once, without a restart.
  effect.GetArg()->SetArg("fmt_out", int32_t{-1});
  effect.GetArg()->SetArg("chnl_out", int32_t{0});
  effect.GetArg()->SetArg("smplr_out", 48000.0f);  // wrong type: ignored
  EXPECT_EQ(effect.GetOutSampleFmt(), AE_SMPL_FMT_FLT);
  EXPECT_EQ(effect.GetOutChannels(), 2);
  EXPECT_EQ(effect.GetOutSampleRate(), 44100);
  effect.GetArg()->SetArg("fmt_out", int32_t{AE_SMPL_FMT_S16P});
  effect.GetArg()->SetArg("chnl_out", int32_t{1});
  EXPECT_EQ(effect.GetOutSampleFmt(), AE_SMPL_FMT_S16P);
  EXPECT_EQ(effect.GetOutChannels(), 1);
}

TEST(Resampler, OffsetsPeeksAndFrames) {
  CEffectRsmpl fifo;
  SetInput(fifo, 1, 8000, AE_SMPL_FMT_S16);
  fifo.Enable(true);
  ae::BufferPtr in = Ramp(50);
  // Copies 40 samples starting at index 10 of the source, so the FIFO holds the values 10 to 49.
  EXPECT_EQ(fifo.PushSamplesAt(in.get(), 10, 40, 0), 40);  // 10..49
  ae::BufferPtr out(ae::NewBuffer(1, 50, AE_SMPL_FMT_S16));
  // Peeking 5 samples from held offset 36 would need 41 of the 40 held, so nothing is copied.
  EXPECT_EQ(fifo.PeekSamples(out.get(), 0, 5, 36), 0);  // beyond what is held
  // Copies held offsets 35 to 39 (values 45 to 49) into out at positions 2 to 6, and leaves them
  // held.
  EXPECT_EQ(fifo.PeekSamples(out.get(), 2, 5, 35), 5);
  EXPECT_EQ(At(out, 2), 45);
  EXPECT_EQ(At(out, 6), 49);
  EXPECT_EQ(fifo.GetAvailableSamples(), 40);
  // Takes the oldest 10 samples (values 10 to 19) into out at positions 20 to 29, leaving 30 held.
  EXPECT_EQ(fifo.PullSamplesAt(out.get(), 20, 10), 10);
  EXPECT_EQ(At(out, 20), 10);
  EXPECT_EQ(At(out, 29), 19);
  // A frame needs the full count: asking for 31 of 30 gives nullptr. Asking for 30 gives a frame,
  // freed by the caller, that starts at value 20 and empties the FIFO.
  EXPECT_EQ(fifo.PullFrame(31), nullptr);
  AVFrame* frame = fifo.PullFrame(30);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->nb_samples, 30);
  EXPECT_EQ(frame->sample_rate, 8000);
  EXPECT_EQ(reinterpret_cast<int16_t*>(frame->data[0])[0], 20);
  av_frame_free(&frame);
  EXPECT_EQ(fifo.GetAvailableSamples(), 0);
}

TEST(Resampler, ConvertsRateAndDrainsItsDelayAtTheEnd) {
  CEffectRsmpl effect;
  SetInput(effect, 1, 44100, AE_SMPL_FMT_S16);
  effect.GetArg()->SetArg("smplr_out", int32_t{22050});
  effect.Enable(true);
  effect.Enable(true);  // a second start changes nothing
  ae::BufferPtr in(ae::NewBuffer(1, 44100, AE_SMPL_FMT_S16));
  EXPECT_EQ(effect.PushSamples(in.get(), 44100, 0), 44100);
  // One second at 44100 Hz should yield 22050 samples, but the converter still holds part of them
  // as delay, so slightly fewer are ready.
  const int before = effect.GetAvailableSamples();
  EXPECT_GT(before, 21900);
  EXPECT_LT(before, 22050);
  effect.Enable(false);
  // Enable(false) drains the delay, bringing the total to exactly 22050; upsampling below likewise
  // ends at exactly 44100.
  EXPECT_EQ(effect.GetAvailableSamples(), 22050);

  // Back up: 22050 in, 44100 out.
  CEffectRsmpl up;
  SetInput(up, 1, 22050, AE_SMPL_FMT_S16);
  up.GetArg()->SetArg("smplr_out", int32_t{44100});
  up.Enable(true);
  ae::BufferPtr half(ae::NewBuffer(1, 22050, AE_SMPL_FMT_S16));
  up.PushSamples(half.get(), 22050, 0);
  up.Enable(false);
  EXPECT_EQ(up.GetAvailableSamples(), 44100);
}

TEST(Resampler, ResetEmptiesButKeepsConverting) {
  CEffectRsmpl effect;
  SetInput(effect, 1, 8000, AE_SMPL_FMT_S16);
  effect.GetArg()->SetArg("fmt_out", int32_t{AE_SMPL_FMT_FLT});
  effect.Enable(true);
  // 16384 over the S16 scale of 32768 is 0.5 once converted to float.
  ae::BufferPtr in = Ramp(10, 16384);
  effect.PushSamples(in.get(), 10, 0);
  // Reset drops the held samples but keeps the S16-to-float conversion, as the next push shows.
  EXPECT_EQ(effect.Reset(), 0);
  EXPECT_EQ(effect.GetAvailableSamples(), 0);
  effect.PushSamples(in.get(), 10, 0);
  ae::BufferPtr out(ae::NewBuffer(1, 10, AE_SMPL_FMT_FLT));
  ASSERT_EQ(effect.PullSamples(out.get(), 10), 10);
  EXPECT_FLOAT_EQ(reinterpret_cast<float*>(out[0])[0], 0.5f);
}

TEST(Resampler, RestartCarriesBufferedSamplesIntoTheNewFormat) {
  CEffectRsmpl effect;
  SetInput(effect, 1, 8000, AE_SMPL_FMT_S16);
  effect.Enable(true);
  ae::BufferPtr in = Ramp(100, 16384);
  effect.PushSamples(in.get(), 100, 0);
  effect.Enable(false);
  // Settings changed while stopped apply on the next Enable, which converts the 100 held mono S16
  // samples to stereo float.
  effect.GetArg()->SetArg("fmt_out", int32_t{AE_SMPL_FMT_FLT});
  effect.GetArg()->SetArg("chnl_out", int32_t{2});
  effect.Enable(true);
  ASSERT_EQ(effect.GetAvailableSamples(), 100);
  ae::BufferPtr out(ae::NewBuffer(2, 100, AE_SMPL_FMT_FLT));
  ASSERT_EQ(effect.PullSamples(out.get(), 100), 100);
  // Mono spreads to both sides at -3 dB.
  EXPECT_NEAR(reinterpret_cast<float*>(out[0])[0], 0.5 * M_SQRT1_2, 0.01);
}

TEST(Resampler, RefusesPlanarLayoutsWiderThanABuffer) {
  CEffectRsmpl effect;
  SetInput(effect, 9, 8000, AE_SMPL_FMT_FLTP);
  // Starting fails with nine planar channels, and a push then answers 0.
  EXPECT_LT(effect.Enable(true), 0);
  ae::BufferPtr in(ae::NewBuffer(8, 10, AE_SMPL_FMT_FLTP));
  EXPECT_EQ(effect.PushSamples(in.get(), 10, 0), 0);
}

// More than 64 interleaved channels fit a buffer but not the converter.
TEST(Resampler, AFailedStartLeavesTheEffectRefusingInput) {
  CEffectRsmpl effect;
  SetInput(effect, 65, 8000, AE_SMPL_FMT_S16);
  effect.GetArg()->SetArg("chnl_out", int32_t{2});
  // With a conversion requested, 65 channels make Enable fail, after which pushes are refused and
  // nothing is held.
  EXPECT_LT(effect.Enable(true), 0);
  ae::BufferPtr in(ae::NewBuffer(65, 10, AE_SMPL_FMT_S16));
  EXPECT_EQ(effect.PushSamples(in.get(), 10, 0), 0);
  EXPECT_EQ(effect.GetAvailableSamples(), 0);
}

TEST(Resampler, AFailedRestartKeepsTheBufferedSamples) {
  CEffectRsmpl effect;
  SetInput(effect, 65, 8000, AE_SMPL_FMT_S16);  // no conversion: a plain FIFO
  // Enable succeeds here, unlike the same layout with chnl_out set in the test above.
  ASSERT_EQ(effect.Enable(true), 0);
  ae::BufferPtr in(ae::NewBuffer(65, 100, AE_SMPL_FMT_S16));
  auto* samples = reinterpret_cast<int16_t*>(in[0]);
  // Fills all 6500 interleaved slots with values 0 to 999, repeating, so the bytes can be compared
  // later.
  for (int i = 0; i < 65 * 100; ++i) samples[i] = static_cast<int16_t>(i % 1000);
  ASSERT_EQ(effect.PushSamples(in.get(), 100, 0), 100);
  effect.Enable(false);
  // The held 65-channel samples cannot be carried into stereo.
  SetInput(effect, 2, 8000, AE_SMPL_FMT_S16);
  // The restart fails, yet the 100 held samples survive in their 65-channel layout, and new stereo
  // input is refused.
  EXPECT_LT(effect.Enable(true), 0);
  ASSERT_EQ(effect.GetAvailableSamples(), 100);
  ae::BufferPtr stereo(ae::NewBuffer(2, 10, AE_SMPL_FMT_S16));
  EXPECT_EQ(effect.PushSamples(stereo.get(), 10, 0), 0);
  ae::BufferPtr out(ae::NewBuffer(65, 100, AE_SMPL_FMT_S16));
  ASSERT_EQ(effect.PullSamples(out.get(), 100), 100);
  // The pulled bytes match exactly what was pushed.
  EXPECT_EQ(std::memcmp(out[0], in[0], 65 * 100 * sizeof(int16_t)), 0);
}

}  // namespace
