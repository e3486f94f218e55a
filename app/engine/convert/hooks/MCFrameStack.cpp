/*
 * Holds the frames of one segment and hands them back newest first. Push takes over a frame's
 * content, reverses the sample order of audio frames and tracks the largest pts. Pop gives the
 * newest frame with its pts mirrored against that maximum, so the segment plays backwards.
 */
#include "app/engine/convert/hooks/MCFrameStack.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace tw::engine {

void ReverseSamples(AVFrame* frame) {
  const auto fmt = static_cast<AVSampleFormat>(frame->format);
  switch (fmt) {
    case AV_SAMPLE_FMT_U8: case AV_SAMPLE_FMT_S16: case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_FLT: case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_U8P: case AV_SAMPLE_FMT_S16P: case AV_SAMPLE_FMT_S32P:
    case AV_SAMPLE_FMT_FLTP: case AV_SAMPLE_FMT_DBLP:
      break;
    default:
      return;
  }
  const int n = frame->nb_samples;
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(fmt);
  const int bytes = av_get_bytes_per_sample(fmt);
  // Packed formats swap whole interleaved samples, all channels together, so channel order inside
  // a sample stays. Planar formats swap within each channel's own plane.
  const int unit = planar ? bytes : bytes * channels;
  const int planes = planar ? channels : 1;
  std::vector<uint8_t> tmp(static_cast<size_t>(unit));
  // The buffer is made writable before swapping, so a buffer shared with other frames is not
  // changed under them.
  if (av_frame_make_writable(frame) < 0) return;
  for (int c = 0; c < planes; ++c) {
    uint8_t* data = frame->extended_data[c];
    if (!data) continue;
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      uint8_t* a = data + static_cast<size_t>(i) * unit;
      uint8_t* b = data + static_cast<size_t>(j) * unit;
      std::memcpy(tmp.data(), a, unit);
      std::memcpy(a, b, unit);
      std::memcpy(b, tmp.data(), unit);
    }
  }
}

int MCFrameStack::Push(AVFrame* frame) {
  FramePtr held(av_frame_alloc());
  if (!held) return AVERROR(ENOMEM);
  av_frame_move_ref(held.get(), frame);
  if (held->nb_samples > 0) ReverseSamples(held.get());
  maxPts = std::max(maxPts, held->pts);
  frames.push_back(std::move(held));
  return 0;
}

int MCFrameStack::Pop(AVFrame* out) {
  if (frames.empty()) return AVERROR_EOF;
  av_frame_unref(out);
  av_frame_move_ref(out, frames.back().get());
  frames.pop_back();
  // With pushed pts 0, 1000 and 2000, maxPts is 2000 and the pops come out at 0, 1000 and 2000.
  out->pts = maxPts - out->pts;
  return 0;
}

void MCFrameStack::Clear() {
  frames.clear();
  frames.shrink_to_fit();
}

}  // namespace tw::engine
