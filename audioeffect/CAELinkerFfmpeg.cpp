/*
 * Bridges FFmpeg frames and the linker. PushFrame checks a frame against the head's configured
 * input, hands its planes to CAELinker::PushSamples and then records its time. PullFrame builds a
 * silent frame in the shape of the first tail's output, fills it from CAELinker::PullSamples and
 * stamps it. The timing state is shared between the two: RecordTime turns forward jumps in input
 * times into gaps_ entries measured in output samples, and PullFrame applies a gap once out_pts_
 * reaches its start. EnableAll(true) after a disabled spell clears that state, so a new run starts
 * at time zero.
 */
#include "audioeffect/CAELinkerFfmpeg.h"

#include "audioeffect/FfmpegHandles.h"
#include "audioeffect/SampleBuffer.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Stamps beyond this many samples (millennia at any rate) are taken as
// missing: the arithmetic on them would leave the 64-bit range.
constexpr int64_t kMaxStamp = int64_t{1} << 52;

// On overflow the result sticks at the int64 limit on b's side instead of wrapping, because an
// overflowing sum goes past the limit in the direction of b's sign.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

// samples rescaled between rates and multiplied by the time ratio, held
// inside +-kMaxStamp.
int64_t ScaledLength(int64_t samples, AVRational in, AVRational out, double ratio) {
  // av_rescale_q converts between the two rates: 48000 samples at 1/48000 become 44100 at 1/44100,
  // and a ratio of 0.5 then gives 22050.
  const double value = static_cast<double>(av_rescale_q(samples, in, out)) * ratio;
  if (!(value == value)) return 0;  // NaN from a broken ratio
  return static_cast<int64_t>(
      std::clamp(value, -static_cast<double>(kMaxStamp), static_cast<double>(kMaxStamp)));
}

// Only input index 0 of the head is compared: plane model, format, channel count and rate must all
// match.
bool FitsInput(IAEEffect& head, const AVFrame& frame) {
  const AESmplFmt fmt = head.GetInSampleFmt(0);
  const int channels = head.GetInChannels(0);
  return ae::PlaneCount(fmt, channels) > 0 && frame.format == ae::AeToFf(fmt) &&
         frame.ch_layout.nb_channels == channels && frame.sample_rate == head.GetInSampleRate(0);
}

}  // namespace

// Returns 0 for a null or empty frame, -1 when the chain has no head node, EINVAL for a shape
// mismatch, and otherwise the linker's result.
int CAELinkerFfmpeg::PushFrame(int chain, const AVFrame* frame) {
  if (!frame || frame->nb_samples <= 0) return 0;
  IAEEffect* head = GetHead(chain);
  if (!head || !NodeOf(head)) return -1;
  // The planes are read in the layout the chain was configured for; a frame
  // of another shape would be read past its own planes.
  if (!FitsInput(*head, *frame)) return AVERROR(EINVAL);
  // The frame stays the caller's; its planes are only read.
  const int result =
      CAELinker::PushSamples(chain, const_cast<AESmplBuf>(frame->data), frame->nb_samples);
  // Time is recorded whatever PushSamples returned.
  RecordTime(chain, *frame);
  return result;
}

// Example at equal rates with ratio 1: next_in_pts_ is 1000 and a frame arrives at pts 1500 with
// 500 samples. The gap (1000, 500) is kept and next_in_pts_ becomes 2000. A later frame at pts
// 1800 is below 2000, so it counts as contiguous and next_in_pts_ becomes 2300.
void CAELinkerFfmpeg::RecordTime(int chain, const AVFrame& frame) {
  if (frame.pts == AV_NOPTS_VALUE || frame.pts > kMaxStamp || frame.pts < -kMaxStamp) {
    // No usable time: the samples simply follow what came before.
    next_in_pts_ = SaturatingAdd(next_in_pts_ == kNoTime ? 0 : next_in_pts_, frame.nb_samples);
    return;
  }
  int64_t from = next_in_pts_;
  // kNoTime is the int64 minimum, so the first timed frame always lands here. A first frame at pts
  // 1500 records a gap (0, 1500).
  if (next_in_pts_ < frame.pts) {
    if (next_in_pts_ == kNoTime) next_in_pts_ = 0;
    const int in_rate = GetHead(chain)->GetInSampleRate(0);
    IAEEffect* tail = FirstTail();
    // Without a tail, or with a zero rate, no gap is kept, but the input time still jumps to
    // frame.pts.
    const int out_rate = tail ? tail->GetOutSampleRate() : 0;
    if (in_rate > 0 && out_rate > 0) {
      const AVRational in{1, in_rate};
      const AVRational out{1, out_rate};
      const double ratio = GetTimeRatio(chain);
      gaps_.emplace_back(ScaledLength(next_in_pts_, in, out, ratio),
                         ScaledLength(frame.pts - next_in_pts_, in, out, ratio));
    }
    from = frame.pts;
  }
  next_in_pts_ = SaturatingAdd(from, frame.nb_samples);
}

// Multiplies the ratios from the head down the chain: effects at 0.5 and 2 give 1. A chain without
// a node gives 1.
float CAELinkerFfmpeg::GetTimeRatio(int chain) {
  IAEEffect* head = GetHead(chain);
  auto node = NodeOf(head);
  if (!node) return 1.0f;
  float ratio = 1.0f;
  for (; node; node = node->next) ratio *= node->effect->GetTimeRatio();
  return ratio;
}

// Without flush this returns null until nb_samples are available. With flush it returns whatever
// is there, possibly a frame of zero samples that still carries a pts.
AVFrame* CAELinkerFfmpeg::PullFrame(int nb_samples, bool flush) {
  IAEEffect* tail = FirstTail();
  if (!tail || nb_samples < 1) return nullptr;
  const int available = CAELinker::GetAvailableSamples();
  if (!flush && available < nb_samples) return nullptr;

  const AESmplFmt fmt = tail->GetOutSampleFmt();
  const int channels = tail->GetOutChannels();
  if (ae::PlaneCount(fmt, channels) == 0 || channels < 1) return nullptr;
  // FramePtr frees the frame on each early return; release() hands it to the caller.
  ae::FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = ae::AeToFf(fmt);
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->sample_rate = tail->GetOutSampleRate();
  frame->nb_samples = nb_samples;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  // The buffer starts as silence, so any part that PullSamples does not write reads as silence.
  av_samples_set_silence(frame->extended_data, 0, nb_samples, channels,
                         static_cast<AVSampleFormat>(frame->format));

  const int want = std::min(nb_samples, available);
  const int pulled = want > 0 ? CAELinker::PullSamples(frame->data, want) : 0;
  frame->nb_samples = pulled > 0 ? pulled : 0;

  // Only the front gap is applied per pull. With out_pts_ at 1000 and a gap (1000, 500), this
  // frame is stamped 1500.
  if (!gaps_.empty() && out_pts_ >= gaps_.front().first) {
    out_pts_ = SaturatingAdd(out_pts_, gaps_.front().second);
    gaps_.erase(gaps_.begin());
  }
  frame->pts = out_pts_;
  // The clock advances by the samples actually pulled, so an empty flush frame leaves it
  // unchanged.
  out_pts_ = SaturatingAdd(out_pts_, frame->nb_samples);
  return frame.release();
}

// The clock resets only on an off-to-on change; calling EnableAll(true) again keeps the current
// timing.
int CAELinkerFfmpeg::EnableAll(bool on) {
  if (!enabled_ && on) {
    gaps_.clear();
    next_in_pts_ = kNoTime;
    out_pts_ = 0;
  }
  enabled_ = on;
  return CAELinker::EnableAll(on);
}
