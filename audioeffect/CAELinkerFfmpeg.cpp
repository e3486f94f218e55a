#include "audioeffect/CAELinkerFfmpeg.h"

#include "audioeffect/FfmpegHandles.h"
#include "audioeffect/SampleBuffer.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

int CAELinkerFfmpeg::PushFrame(int chain, const AVFrame* frame) {
  if (!frame || frame->nb_samples <= 0) return 0;
  IAEEffect* head = GetHead(chain);
  if (!head || !NodeOf(head)) return -1;
  // The frame stays the caller's; its planes are only read.
  const int result =
      CAELinker::PushSamples(chain, const_cast<AESmplBuf>(frame->data), frame->nb_samples);
  RecordTime(chain, *frame);
  return result;
}

void CAELinkerFfmpeg::RecordTime(int chain, const AVFrame& frame) {
  if (frame.pts == AV_NOPTS_VALUE) {
    // No time: the samples simply follow what came before.
    next_in_pts_ = (next_in_pts_ == kNoTime ? 0 : next_in_pts_) + frame.nb_samples;
    return;
  }
  int64_t from = next_in_pts_;
  if (next_in_pts_ < frame.pts) {
    if (next_in_pts_ == kNoTime) next_in_pts_ = 0;
    const int in_rate = GetHead(chain)->GetInSampleRate(0);
    IAEEffect* tail = FirstTail();
    const int out_rate = tail ? tail->GetOutSampleRate() : 0;
    if (in_rate > 0 && out_rate > 0) {
      const AVRational in{1, in_rate};
      const AVRational out{1, out_rate};
      const double ratio = GetTimeRatio(chain);
      const auto start =
          static_cast<int64_t>(static_cast<double>(av_rescale_q(next_in_pts_, in, out)) * ratio);
      const auto length = static_cast<int64_t>(
          static_cast<double>(av_rescale_q(frame.pts - next_in_pts_, in, out)) * ratio);
      gaps_.emplace_back(start, length);
    }
    from = frame.pts;
  }
  next_in_pts_ = from + frame.nb_samples;
}

float CAELinkerFfmpeg::GetTimeRatio(int chain) {
  IAEEffect* head = GetHead(chain);
  auto node = NodeOf(head);
  if (!node) return 1.0f;
  float ratio = 1.0f;
  for (; node; node = node->next) ratio *= node->effect->GetTimeRatio();
  return ratio;
}

AVFrame* CAELinkerFfmpeg::PullFrame(int nb_samples, bool flush) {
  IAEEffect* tail = FirstTail();
  if (!tail || nb_samples < 1) return nullptr;
  const int available = CAELinker::GetAvailableSamples();
  if (!flush && available < nb_samples) return nullptr;

  const AESmplFmt fmt = tail->GetOutSampleFmt();
  const int channels = tail->GetOutChannels();
  if (ae::PlaneCount(fmt, channels) == 0 || channels < 1) return nullptr;
  ae::FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = ae::AeToFf(fmt);
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->sample_rate = tail->GetOutSampleRate();
  frame->nb_samples = nb_samples;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  av_samples_set_silence(frame->extended_data, 0, nb_samples, channels,
                         static_cast<AVSampleFormat>(frame->format));

  const int want = std::min(nb_samples, available);
  const int pulled = want > 0 ? CAELinker::PullSamples(frame->data, want) : 0;
  frame->nb_samples = pulled > 0 ? pulled : 0;

  if (!gaps_.empty() && out_pts_ >= gaps_.front().first) {
    out_pts_ += gaps_.front().second;
    gaps_.erase(gaps_.begin());
  }
  frame->pts = out_pts_;
  out_pts_ += frame->nb_samples;
  return frame.release();
}

int CAELinkerFfmpeg::EnableAll(bool on) {
  if (!enabled_ && on) {
    gaps_.clear();
    next_in_pts_ = kNoTime;
    out_pts_ = 0;
  }
  enabled_ = on;
  return CAELinker::EnableAll(on);
}
