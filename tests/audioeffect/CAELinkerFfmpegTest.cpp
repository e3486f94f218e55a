/*
 * Tests the FFmpeg-frame linker. AVFrames pushed into chain 0 pass through the chain's effects and
 * come back out as AVFrames, whose pts the linker assigns on an output-sample timeline. Frame
 * builds silent test frames; Chain builds an enabled linker whose input is stereo float planar at
 * 44100 Hz; PullPts reads the stamp of the next frame, or -1 when none is ready. The tests cover
 * how input stamps, gaps, missing stamps, a chain's time ratio, the output rate and stream
 * restarts move that timeline. They also cover flushing, format conversion and the rejection of
 * mismatched frames.
 */
#include "audioeffect/include/twAudioEffect.h"

#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace {

struct FfmpegLinkerDeleter {
  void operator()(IAELinkerFfmpeg* linker) const { RAE::__releaseLinker(&linker); }
};
using FfmpegLinkerPtr = std::unique_ptr<IAELinkerFfmpeg, FfmpegLinkerDeleter>;
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Alignment 0 lets FFmpeg choose the buffer alignment. The samples are filled with silence so that
// the pushed data is defined.
FramePtr Frame(int nb, int64_t pts, int rate = 44100, AVSampleFormat fmt = AV_SAMPLE_FMT_FLTP,
               int channels = 2) {
  FramePtr frame(av_frame_alloc());
  frame->format = fmt;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->sample_rate = rate;
  frame->nb_samples = nb;
  frame->pts = pts;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  av_samples_set_silence(frame->extended_data, 0, nb, channels, fmt);
  return frame;
}

// A pass-through effect that claims to halve the duration, standing in for
// a speed change in the time-stamp arithmetic.
class HalfTimeEffect : public IAEEffect {
public:
  // Owns the wrapped resampler, which has no output arguments and so passes samples through
  // unchanged; only GetTimeRatio differs from it.
  HalfTimeEffect() : inner_(RAE::__gnrEffect(AE_EFFECT_RSMPL)) {}
  ~HalfTimeEffect() override { RAE::__releaseEffect(&inner_); }
  int Reset() override { return inner_->Reset(); }
  int PushSamples(AESmplBuf b, int n, int i) override { return inner_->PushSamples(b, n, i); }
  int PullSamples(AESmplBuf b, int n) override { return inner_->PullSamples(b, n); }
  int GetAvailableSamples() override { return inner_->GetAvailableSamples(); }
  int Enable(bool on) override { return inner_->Enable(on); }
  float GetTimeRatio() override { return 0.5f; }
  bool IsMultiInput() override { return false; }
  void SetInChannels(int v, int i) override { inner_->SetInChannels(v, i); }
  void SetInSampleRate(int v, int i) override { inner_->SetInSampleRate(v, i); }
  void SetInSampleFmt(AESmplFmt v, int i) override { inner_->SetInSampleFmt(v, i); }
  int GetInChannels(int i) override { return inner_->GetInChannels(i); }
  int GetInSampleRate(int i) override { return inner_->GetInSampleRate(i); }
  AESmplFmt GetInSampleFmt(int i) override { return inner_->GetInSampleFmt(i); }
  int GetOutChannels() override { return inner_->GetOutChannels(); }
  int GetOutSampleRate() override { return inner_->GetOutSampleRate(); }
  AESmplFmt GetOutSampleFmt() override { return inner_->GetOutSampleFmt(); }
  IAEArg* GetArg() override { return inner_->GetArg(); }

private:
  IAEEffect* inner_;
};

FfmpegLinkerPtr Chain(int out_rate = 44100) {
  FfmpegLinkerPtr linker(RAE::__gnrLinkerFfmpeg());
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_FLTP, 2, out_rate);
  linker->EnableAll(true);
  return linker;
}

int64_t PullPts(IAELinkerFfmpeg& linker, int nb) {
  FramePtr frame(linker.PullFrame(nb, false));
  // Pulls without flushing, so a chain holding fewer than nb samples yields no frame and the
  // answer is -1.
  return frame ? frame->pts : -1;
}

TEST(FrameLinker, LateFirstFrameStartsTheOutputAtItsTime) {
  FfmpegLinkerPtr linker = Chain();
  // PushFrame answers the number of samples accepted. The first frame's pts of 1000 becomes the
  // start of the output timeline, so the second 500-sample pull is stamped 1500.
  EXPECT_EQ(linker->PushFrame(0, Frame(1000, 1000).get()), 1000);
  EXPECT_EQ(PullPts(*linker, 500), 1000);
  EXPECT_EQ(PullPts(*linker, 500), 1500);
}

TEST(FrameLinker, ContiguousFramesKeepCountingAndAJumpBecomesAGap) {
  FfmpegLinkerPtr linker = Chain();
  linker->PushFrame(0, Frame(1024, 0).get());
  linker->PushFrame(0, Frame(1024, 1024).get());
  // The expected next stamp is 2048. An earlier stamp such as 1000 is taken as contiguous, and the
  // count goes on.
  linker->PushFrame(0, Frame(1024, 1000).get());  // early: counts as contiguous
  linker->PushFrame(0, Frame(1024, 5072).get());  // 2000 samples missing
  EXPECT_EQ(PullPts(*linker, 1024), 0);
  EXPECT_EQ(PullPts(*linker, 1024), 1024);
  EXPECT_EQ(PullPts(*linker, 1024), 2048);
  // The fourth frame was expected at 3072 but is stamped 5072, so the 2000 missing samples are
  // added to its output stamp.
  EXPECT_EQ(PullPts(*linker, 1024), 3072 + 2000);
}

TEST(FrameLinker, FramesWithoutTimesJustCountSamples) {
  FfmpegLinkerPtr linker = Chain();
  // Frames stamped AV_NOPTS_VALUE start the timeline at 0, and each pull's stamp is the running
  // sample count.
  linker->PushFrame(0, Frame(700, AV_NOPTS_VALUE).get());
  linker->PushFrame(0, Frame(700, AV_NOPTS_VALUE).get());
  EXPECT_EQ(PullPts(*linker, 700), 0);
  EXPECT_EQ(PullPts(*linker, 700), 700);
}

TEST(FrameLinker, GapsAreScaledToOutputRateAndTimeRatio) {
  FfmpegLinkerPtr linker(RAE::__gnrLinkerFfmpeg());
  linker->Append(0, new HalfTimeEffect());
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_FLTP, 2, 44100);
  EXPECT_FLOAT_EQ(linker->GetTimeRatio(0), 0.5f);
  // A chain that does not exist reports a ratio of 1.0.
  EXPECT_FLOAT_EQ(linker->GetTimeRatio(7), 1.0f);
  linker->EnableAll(true);
  linker->PushFrame(0, Frame(1000, 0).get());
  linker->PushFrame(0, Frame(1000, 3000).get());  // 2000 input samples missing
  EXPECT_EQ(PullPts(*linker, 1000), 0);
  // The 2000 missing input samples are scaled by the ratio 0.5 to 1000. The second frame is
  // therefore stamped 1000 already produced plus the 1000 gap.
  EXPECT_EQ(PullPts(*linker, 1000), 1000 + 1000);

  FfmpegLinkerPtr halved = Chain(22050);
  // An input stamp of 44100 at 44100 Hz is one second, which becomes 22050 at the 22050 Hz output,
  // because stamps count output samples.
  halved->PushFrame(0, Frame(44100, 44100).get());
  FramePtr frame(halved->PullFrame(1000, false));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->pts, 22050);
  EXPECT_EQ(frame->sample_rate, 22050);
}

TEST(FrameLinker, OnlyANewStreamRestartsTheTimeline) {
  FfmpegLinkerPtr linker = Chain();
  linker->PushFrame(0, Frame(1000, 0).get());
  EXPECT_EQ(PullPts(*linker, 1000), 0);
  // Enabling again while already enabled keeps the timeline. Only a disable followed by an enable
  // starts a new stream, after which a stamp of 0 is not read as going back.
  linker->EnableAll(true);  // same stream
  linker->PushFrame(0, Frame(1000, 1000).get());
  EXPECT_EQ(PullPts(*linker, 1000), 1000);
  linker->EnableAll(false);
  linker->EnableAll(true);  // new stream
  linker->PushFrame(0, Frame(1000, 0).get());
  EXPECT_EQ(PullPts(*linker, 1000), 0);
}

TEST(FrameLinker, FlushHandsOutAShortFrame) {
  FfmpegLinkerPtr linker = Chain();
  // Pushing nullptr answers 0, and a push to chain 1, which was never configured, is refused with
  // -1.
  EXPECT_EQ(linker->PushFrame(0, nullptr), 0);
  EXPECT_EQ(linker->PushFrame(1, Frame(10, 0).get()), -1);
  linker->PushFrame(0, Frame(1000, 0).get());
  // Without flush, a pull waits for the full 1024 samples. With flush, it hands out the 1000 held
  // samples in the chain's output format, and once the chain is empty a flushed pull still returns
  // a frame of 0 samples.
  EXPECT_EQ(linker->PullFrame(1024, false), nullptr);
  FramePtr frame(linker->PullFrame(1024, true));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->nb_samples, 1000);
  EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP);
  EXPECT_EQ(frame->ch_layout.nb_channels, 2);
  FramePtr empty(linker->PullFrame(1024, true));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->nb_samples, 0);
}

TEST(FrameLinker, PushedSamplesComeOutConverted) {
  FfmpegLinkerPtr linker(RAE::__gnrLinkerFfmpeg());
  linker->Configure(0, AE_SMPL_FMT_FLTP, 2, 44100, AE_SMPL_FMT_S16, 1, 22050);
  linker->EnableAll(true);
  FramePtr in = Frame(4410, 0);
  // Both channels carry 0.5. The same frame is pushed ten times with stamps 0, 4410 and so on, so
  // one second of input arrives contiguously.
  for (int i = 0; i < 4410; ++i) {
    reinterpret_cast<float*>(in->data[0])[i] = 0.5f;
    reinterpret_cast<float*>(in->data[1])[i] = 0.5f;
  }
  for (int i = 0; i < 10; ++i) {
    in->pts = 4410 * i;
    linker->PushFrame(0, in.get());
  }
  // Disabling flushes the converter, so the loop can drain every sample with flushed pulls.
  linker->EnableAll(false);
  int total = 0;
  while (linker->GetAvailableSamples() > 0) {
    FramePtr out(linker->PullFrame(1024, true));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->format, AV_SAMPLE_FMT_S16);
    EXPECT_EQ(out->ch_layout.nb_channels, 1);
    // Each frame's stamp equals the number of output samples handed out before it.
    EXPECT_EQ(out->pts, total);
    if (total > 1000 && total < 20000) {
      // Mid-stream, mono of two 0.5 channels at the same level.
      const auto level = reinterpret_cast<int16_t*>(out->data[0])[0];
      // Half of full scale in S16 is 16384; only frames well inside the stream are checked.
      EXPECT_NEAR(level, 16384, 600) << total;
    }
    total += out->nb_samples;
  }
  // 44100 input samples at half the rate give exactly 22050 output samples.
  EXPECT_EQ(total, 22050);
}

TEST(FrameLinker, FramesOfAnotherShapeAreRefused) {
  struct Case {
    const char* what;
    int rate;
    AVSampleFormat fmt;
    int channels;
  };
  const Case cases[] = {
      {"mono into stereo", 44100, AV_SAMPLE_FMT_FLTP, 1},
      {"interleaved into planar", 44100, AV_SAMPLE_FMT_FLT, 2},
      {"other sample format", 44100, AV_SAMPLE_FMT_S16P, 2},
      {"other rate", 48000, AV_SAMPLE_FMT_FLTP, 2},
  };
  for (const auto& c : cases) {
    FfmpegLinkerPtr linker = Chain();
    // A frame whose rate, sample format, planar layout or channel count differs from the
    // configured input gets a negative answer, and nothing is buffered.
    EXPECT_LT(linker->PushFrame(0, Frame(1000, 0, c.rate, c.fmt, c.channels).get()), 0) << c.what;
    EXPECT_EQ(linker->GetAvailableSamples(), 0) << c.what;
    EXPECT_EQ(linker->PushFrame(0, Frame(1000, 0).get()), 1000) << c.what;
    // The refused frame left no time behind, so the first accepted frame is still stamped 0.
    EXPECT_EQ(PullPts(*linker, 1000), 0) << c.what;  // the refused frame left no time behind
  }
}

TEST(FrameLinker, StampsAtTheEdgeOfTheRangeKeepTheTimelineSane) {
  // Stamps near both ends of int64, each followed by a jump to 1<<20. The output timeline must
  // stay non-negative and grow by whole frames.
  const int64_t stamps[] = {INT64_MAX - 10, INT64_MIN + 1, INT64_MAX / 2};
  for (const int64_t first : stamps) {
    FfmpegLinkerPtr linker = Chain();
    linker->PushFrame(0, Frame(1000, first).get());
    // A positive start is followed by a stamp 5 later (early, so contiguous); a negative start is
    // followed by one exactly 1000 later.
    linker->PushFrame(0, Frame(1000, first + (first > 0 ? 5 : 1000)).get());
    linker->PushFrame(0, Frame(1000, 1 << 20).get());
    const int64_t a = PullPts(*linker, 1000);
    const int64_t b = PullPts(*linker, 1000);
    EXPECT_GE(a, 0) << first;
    EXPECT_EQ(b, a + 1000) << first;
    // The jump may add a gap, but it must never move the stamp backwards.
    EXPECT_GE(PullPts(*linker, 1000), b + 1000) << first;
  }
}

}  // namespace
