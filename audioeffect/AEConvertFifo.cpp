/*
 * Converts incoming audio into one output sample format, channel count and rate and buffers it in
 * an FFmpeg audio FIFO, so reads, peeks and frame reads only copy. Configure builds the converter
 * (only when input and output differ) and a new FIFO before touching any state, carries buffered
 * samples over into the new output format, and turns writes back on only once all of that has
 * succeeded. Write goes through Convert into the reusable scratch buffer and then into the FIFO;
 * Drain flushes the converter's remaining delay the same way and reinitialises it.
 */
#include "audioeffect/AEConvertFifo.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {

ae::SwrPtr MakeConverter(int in_fmt, int in_rate, int in_channels, int out_fmt, int out_rate,
                         int out_channels, int* error) {
  // Default layouts come from the channel counts alone and are released right after the context is
  // set up, on success and failure alike.
  AVChannelLayout in_layout, out_layout;
  av_channel_layout_default(&in_layout, in_channels);
  av_channel_layout_default(&out_layout, out_channels);
  SwrContext* raw = nullptr;
  *error = swr_alloc_set_opts2(&raw, &out_layout, static_cast<AVSampleFormat>(out_fmt), out_rate,
                               &in_layout, static_cast<AVSampleFormat>(in_fmt), in_rate, 0,
                               nullptr);
  // The context is wrapped before the error check, so the early returns below all go through the
  // handle.
  ae::SwrPtr ctx(raw);
  av_channel_layout_uninit(&in_layout);
  av_channel_layout_uninit(&out_layout);
  if (*error < 0) return nullptr;
  *error = swr_init(ctx.get());
  if (*error < 0) return nullptr;
  return ctx;
}

ae::FramePtr NewFrame(int fmt, int channels, int rate, int n) {
  ae::FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->format = fmt;
  av_channel_layout_default(&frame->ch_layout, channels);
  frame->sample_rate = rate;
  frame->nb_samples = n;
  frame->pts = 0;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  // The whole buffer starts as silence, so samples not overwritten by a later read or conversion
  // are zeros.
  av_samples_set_silence(frame->extended_data, 0, n, channels, static_cast<AVSampleFormat>(fmt));
  return frame;
}

}  // namespace

int AEConvertFifo::Available() const { return fifo_ ? av_audio_fifo_size(fifo_.get()) : 0; }

int AEConvertFifo::PeekAll(ae::FramePtr& held) const {
  const int n = Available();
  // An empty FIFO leaves held untouched and is not an error; Configure then sees a null held and
  // skips the carry-over.
  if (n < 1) return 0;
  held = NewFrame(out_fmt_, out_channels_, out_rate_, n);
  if (!held) return AVERROR(ENOMEM);
  // Peeking, not reading, leaves the FIFO intact, so a later failure in Configure still finds
  // every sample in place.
  const int got =
      av_audio_fifo_peek(fifo_.get(), reinterpret_cast<void**>(held->extended_data), n);
  if (got < 0) return got;
  held->nb_samples = got;
  return 0;
}

int AEConvertFifo::CarryOver(ae::FramePtr& held, int new_fmt, int new_rate,
                             int new_channels) const {
  int error = 0;
  ae::SwrPtr temp =
      MakeConverter(out_fmt_, out_rate_, out_channels_, new_fmt, new_rate, new_channels, &error);
  if (!temp) return error;
  // Room is the rescaled count rounded up, plus 64 frames for the converter's delay: 1000 samples
  // going from 44100 to 48000 Hz give ceil(1088.4) + 64 = 1153.
  const int out_max =
      static_cast<int>(av_rescale_rnd(held->nb_samples, new_rate, out_rate_, AV_ROUND_UP)) + 64;
  ae::FramePtr converted = NewFrame(new_fmt, new_channels, new_rate, out_max);
  if (!converted) return AVERROR(ENOMEM);
  int total = swr_convert(temp.get(), converted->extended_data, out_max,
                          const_cast<const uint8_t**>(held->extended_data), held->nb_samples);
  if (total < 0) return total;
  // The temporary converter's delay belongs to these samples too.
  const auto fmt = static_cast<AVSampleFormat>(new_fmt);
  // Stride is the number of bytes one frame takes in a plane: a planar format moves each plane by
  // one sample, a packed one by one sample per channel, e.g. 4 bytes for planar float and 8 for
  // packed stereo float.
  const int stride = av_get_bytes_per_sample(fmt) * (av_sample_fmt_is_planar(fmt) ? 1 : new_channels);
  // Flushing with null input repeats until the frame is full or the converter has nothing left,
  // each pass writing after the last converted sample.
  while (total < out_max) {
    uint8_t* rest[8];
    for (int p = 0; p < 8; ++p) {
      rest[p] = converted->data[p] ? converted->data[p] + static_cast<size_t>(stride) * total
                                   : nullptr;
    }
    const int got = swr_convert(temp.get(), rest, out_max - total, nullptr, 0);
    if (got < 0) return got;
    if (got == 0) break;
    total += got;
  }
  converted->nb_samples = total;
  held = std::move(converted);
  return 0;
}

int AEConvertFifo::Configure(int in_fmt, int in_rate, int in_channels, int out_fmt, int out_rate,
                             int out_channels) {
  // Until this configuration succeeds no input is taken: samples in the
  // previous input layout could not be read safely any more.
  accepts_input_ = false;
  // Example: out_fmt -1, out_rate 0 and out_channels 2 on 44100 Hz mono input keep the input
  // format and 44100 Hz and change only the channel count, so a converter is built.
  const int new_fmt = out_fmt < 0 ? in_fmt : out_fmt;
  const int new_channels = out_channels < 1 ? in_channels : out_channels;
  const int new_rate = out_rate < 1 ? in_rate : out_rate;
  if (new_fmt < 0 || new_channels < 1 || new_rate < 1) return AVERROR(EINVAL);

  // Everything that can fail is built before the current state changes, so a
  // failure keeps the buffered samples where they are.
  int error = 0;
  ae::SwrPtr converter;
  // When nothing differs no converter is made, and Write copies straight into the FIFO.
  if (new_channels != in_channels || new_fmt != in_fmt || new_rate != in_rate) {
    converter = MakeConverter(in_fmt, in_rate, in_channels, new_fmt, new_rate, new_channels, &error);
    if (!converter) return error;
  }
  ae::FramePtr held;
  error = PeekAll(held);
  if (error < 0) return error;
  // Held samples are converted only when the output side changes; a change of input alone keeps
  // them as they are.
  if (held && (new_fmt != out_fmt_ || new_channels != out_channels_ || new_rate != out_rate_)) {
    error = CarryOver(held, new_fmt, new_rate, new_channels);
    if (error < 0) return error;
  }
  // A new FIFO is always made, even for an unchanged output, and replaces the old one only at the
  // commit below.
  ae::FifoPtr fifo(av_audio_fifo_alloc(static_cast<AVSampleFormat>(new_fmt), new_channels, new_rate));
  if (!fifo) return AVERROR(ENOMEM);
  if (held && held->nb_samples > 0) {
    const int wrote = av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(held->extended_data),
                                          held->nb_samples);
    if (wrote < 0) return wrote;
  }

  // Nothing from here on can fail, so all fields change together.
  in_fmt_ = in_fmt;
  in_rate_ = in_rate;
  in_channels_ = in_channels;
  out_fmt_ = new_fmt;
  out_channels_ = new_channels;
  out_rate_ = new_rate;
  fifo_ = std::move(fifo);
  converter_ = std::move(converter);
  accepts_input_ = true;
  return 0;
}

int AEConvertFifo::Convert(SwrContext* ctx, const uint8_t* const* in, int n, int out_max) {
  const auto fmt = static_cast<AVSampleFormat>(out_fmt_);
  const bool planar = av_sample_fmt_is_planar(fmt);
  // Each plane holds out_max samples, and a packed format keeps every channel in one plane: planar
  // float stereo with out_max 1024 needs 2 planes of 4096 bytes.
  const size_t plane_bytes = static_cast<size_t>(out_max) * av_get_bytes_per_sample(fmt) *
                             (planar ? 1 : out_channels_);
  const int planes = planar ? out_channels_ : 1;
  // The scratch buffer only grows, so steady writes of the same size allocate nothing.
  if (scratch_.size() < plane_bytes * planes) scratch_.resize(plane_bytes * planes);
  std::vector<uint8_t*> out(static_cast<size_t>(planes));
  for (int p = 0; p < planes; ++p) out[p] = scratch_.data() + plane_bytes * p;
  const int got = swr_convert(ctx, out.data(), out_max, const_cast<const uint8_t**>(in), n);
  // Zero or an error from the converter is returned as is; otherwise the FIFO's write result is
  // returned.
  if (got <= 0) return got;
  return av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(out.data()), got);
}

int AEConvertFifo::Write(uint8_t* const* planes, int n) {
  // Writes are refused with 0 before a successful Configure, after a failed one, and for empty
  // input.
  if (!fifo_ || !accepts_input_ || n < 1) return 0;
  if (!converter_) {
    return av_audio_fifo_write(fifo_.get(), const_cast<void**>(reinterpret_cast<void* const*>(planes)), n);
  }
  const int64_t delay = swr_get_delay(converter_.get(), in_rate_);
  // Room covers the converter's pending delay plus the new samples, rescaled and rounded up: delay
  // 16 and n 1024 going from 44100 to 48000 Hz give ceil(1131.97) = 1132.
  const int out_max =
      static_cast<int>(av_rescale_rnd(delay + n, out_rate_, in_rate_, AV_ROUND_UP));
  const int wrote = Convert(converter_.get(), planes, n, out_max);
  // On success the caller is told that all n input frames were taken, whatever number of output
  // frames reached the FIFO.
  return wrote < 0 ? wrote : n;
}

int AEConvertFifo::Read(uint8_t* const* planes, int n) {
  if (!fifo_ || n < 1) return 0;
  return av_audio_fifo_read(fifo_.get(), const_cast<void**>(reinterpret_cast<void* const*>(planes)), n);
}

int AEConvertFifo::Peek(uint8_t* const* planes, int n, int from) const {
  if (!fifo_ || n < 1) return 0;
  return av_audio_fifo_peek_at(fifo_.get(), const_cast<void**>(reinterpret_cast<void* const*>(planes)), n, from);
}

AVFrame* AEConvertFifo::ReadFrame(int n) {
  if (!fifo_ || n < 1) return nullptr;
  // The returned frame is released to the caller, who must free it; nb_samples is cut to the count
  // actually read, which can be below n.
  ae::FramePtr frame = NewFrame(out_fmt_, out_channels_, out_rate_, n);
  if (!frame) return nullptr;
  const int got = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data), n);
  if (got < 0) return nullptr;
  frame->nb_samples = got;
  return frame.release();
}

int AEConvertFifo::ClearFifo() {
  if (!fifo_) return 0;
  // The FIFO is swapped for an empty one with the same output layout; if that allocation fails
  // fifo_ is null, and reads and writes return 0 until Configure runs again.
  fifo_.reset(av_audio_fifo_alloc(static_cast<AVSampleFormat>(out_fmt_), out_channels_, out_rate_));
  return fifo_ ? 0 : AVERROR(ENOMEM);
}

int AEConvertFifo::Drain() {
  if (!converter_ || !fifo_) return 0;
  for (;;) {
    // Each pass asks for the converter's own estimate of pending output plus 32 frames of room,
    // and the loop ends when a pass yields nothing.
    const int out_max = swr_get_out_samples(converter_.get(), 0) + 32;
    const int got = Convert(converter_.get(), nullptr, 0, out_max);
    if (got < 0) return got;
    if (got == 0) break;
  }
  // A flushed converter is reinitialised so a following stream starts clean.
  return swr_init(converter_.get());
}
