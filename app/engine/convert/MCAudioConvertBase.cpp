/*
 * The audio conversion stage, built on one effect chain (a linker) of the audio-effect library.
 * InitConvert records the decoder's input and the encoder's output formats and builds the chain
 * through ConfigureFilter; SendFrameConvert takes each decoded frame, rebuilds the chain if the
 * input format changed, restamps times when gap filling is on and holds the frame; GetFrameConvert
 * feeds held silence and frames into the chain and pulls encoder-sized frames. After ResetConvert,
 * pulls flush the chain until AVERROR_EOF.
 */
#include "app/engine/convert/MCAudioConvertBase.h"

#include "app/engine/AudioEffectAvailability.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace tw::engine {

namespace {

// Silence is written in pieces of this many samples at most.
constexpr int64_t kSilenceChunk = 8192;
constexpr int64_t kMaxGap = 2147483646;
constexpr const char* kEffectNotAvailable = "所选音效在本机不可用";

// What the conversion takes in: a rate far below any real recording makes
// the resampler write thousands of output samples for each input sample
// (gigabytes for a small file), and more channels than the resampler knows
// cannot be mixed down.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxChannels = 64;

// Also applied with one channel to tell a bad rate from a bad channel count.
bool Convertible(int rate, int channels) {
  return rate >= kMinSampleRate && rate <= kMaxSampleRate && channels >= 1 && channels <= kMaxChannels;
}

}  // namespace

// The linker may be null; ConfigureFilter reports that as error -5.
MCAudioFilter::MCAudioFilter() : linker(RAE::__gnrLinkerFfmpeg()) {}

MCAudioFilter::~MCAudioFilter() {
  if (linker) RAE::__releaseLinker(&linker);
}

MCAudioConvertBase::MCAudioConvertBase(const MCEffectParam& s)
    : settings(s), filter(std::make_shared<MCAudioFilter>()), heldFrame(av_frame_alloc()) {}

MCAudioConvertBase::~MCAudioConvertBase() {
  av_channel_layout_uninit(&inChannelLayout);
  av_channel_layout_uninit(&outChannelLayout);
}

int MCAudioConvertBase::InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                                    int64_t start) {
  inSampleFormat = decoder->sample_fmt;
  av_channel_layout_uninit(&inChannelLayout);
  av_channel_layout_copy(&inChannelLayout, &decoder->ch_layout);
  inChannels = decoder->ch_layout.nb_channels;
  inSampleRate = decoder->sample_rate;
  // The pending time moves from the old 1/rate base to the new one, so 4800 at 48000 Hz becomes
  // 4410 at 44100 Hz; a given start replaces it instead.
  const AVRational newBase{1, inSampleRate > 0 ? inSampleRate : 1};
  if (nextPtsTimeBase.num > 0 && nextPtsTimeBase.den > 0) {
    nextPts = av_rescale_q(nextPts, nextPtsTimeBase, newBase);
  }
  if (start != -1) nextPts = start;
  nextPtsTimeBase = newBase;
  outSampleFormat = encoder->sample_fmt;
  av_channel_layout_uninit(&outChannelLayout);
  av_channel_layout_copy(&outChannelLayout, &encoder->ch_layout);
  outChannels = encoder->ch_layout.nb_channels;
  outSampleRate = encoder->sample_rate;
  // An encoder without a fixed frame size gets frames of 2048 samples.
  frameSize = encoder->frame_size < 1 ? 2048 : encoder->frame_size;
  shortLastFrame = encoder->codec && (encoder->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME |
                                                                      AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
  silenceLeft = 0;
  if (heldFrame) av_frame_unref(heldFrame.get());
  return ConfigureFilter(settings);
}

int MCAudioConvertBase::ConfigureFilter(MCEffectParam s) {
  constexpr const char* kPlace = "MCAudioConvertBase::ConfigureFilter";
  if (!Convertible(inSampleRate, inChannels) || !Convertible(outSampleRate, outChannels)) {
    error.Set(AVERROR_INVALIDDATA, kPlace);
    // Only a rate out of range names the sample-rate cause; a bad channel count keeps the plain
    // error.
    if (!Convertible(inSampleRate, 1) || !Convertible(outSampleRate, 1)) error.SetCause(core::FailCause::SampleRate);
    return AVERROR_INVALIDDATA;
  }
  auto fresh = std::make_shared<MCAudioFilter>();
  // Each call builds a new chain and drops the old one, so effect state does not survive a format
  // change.
  filter = fresh;
  IAELinkerFfmpeg* linker = fresh->linker;
  if (!linker) {
    error.Set(-5, kPlace);
    return -5;
  }
  for (const auto& [type, arg] : s.audioEffects) {
    IAEArg* clone = RAE::__gnrArg();
    // The effect's argument comes from a clone of the settings' argument; an effect that cannot be
    // created is skipped without an error.
    if (clone && arg) clone->CopyFrom(arg);
    IAEEffect* effect = RAE::__gnrEffect(type);
    if (effect) {
      if (clone && effect->GetArg()) effect->GetArg()->CopyFrom(clone);
      linker->Append(0, effect);
    }
    if (clone) RAE::__releaseArg(&clone);
  }
  linker->Configure(0, RAE::__FffmtToAefmt(inSampleFormat), inChannels, inSampleRate,
                    RAE::__FffmtToAefmt(outSampleFormat), outChannels, outSampleRate);
  fresh->frameSize = frameSize;
  fresh->running = true;
  if (linker->EnableAll(true) != 0) {
    for (const auto& [type, arg] : s.audioEffects) {
      // When enabling fails, an effect unavailable on this machine is reported as ENOSYS with its
      // own message; any other failure is -5.
      if (!AudioEffectAvailable(type, arg)) {
        error.Set(AVERROR(ENOSYS), kPlace);
        error.message = kEffectNotAvailable;
        return AVERROR(ENOSYS);
      }
    }
    error.Set(-5, kPlace);
    return -5;
  }
  return 0;
}

int MCAudioConvertBase::PushSilence(int64_t samples) {
  FramePtr silent(av_frame_alloc());
  if (!silent) return AVERROR(ENOMEM);
  silent->format = inSampleFormat;
  // A copied layout whose channel count differs from inChannels is replaced by the default layout
  // for that count.
  if (av_channel_layout_copy(&silent->ch_layout, &inChannelLayout) < 0 ||
      silent->ch_layout.nb_channels != inChannels) {
    av_channel_layout_uninit(&silent->ch_layout);
    av_channel_layout_default(&silent->ch_layout, inChannels);
  }
  silent->sample_rate = inSampleRate;
  silent->nb_samples = static_cast<int>(samples);
  int result = av_frame_get_buffer(silent.get(), 0);
  if (result < 0) return AVERROR(ENOMEM);
  av_samples_set_silence(silent->extended_data, 0, silent->nb_samples, inChannels,
                         static_cast<AVSampleFormat>(inSampleFormat));
  // Silence sits right before the held frame: held pts 48000 with 4800 samples left gives a chunk
  // starting at 43200.
  silent->pts = heldFrame->pts - silenceLeft;
  result = filter->linker->PushFrame(0, silent.get());
  return result < 0 ? -5 : 0;
}

int MCAudioConvertBase::FeedHeld() {
  // Silence goes in only while the chain holds at most one frame, so a long gap is never written
  // all at once.
  while (silenceLeft > 0 && filter->linker->GetAvailableSamples() <= filter->frameSize) {
    // Chunks are 8192 samples, or the frame size when larger, and never more than is left.
    const int64_t n = std::min(silenceLeft, std::max<int64_t>(kSilenceChunk, frameSize));
    const int result = PushSilence(n);
    if (result < 0) {
      // A failed push drops the remaining silence and the held frame.
      silenceLeft = 0;
      av_frame_unref(heldFrame.get());
      return result;
    }
    silenceLeft -= n;
  }
  // The held frame goes in only after all of its silence.
  if (silenceLeft == 0 && heldFrame && heldFrame->nb_samples > 0) {
    const int result = filter->linker->PushFrame(0, heldFrame.get());
    av_frame_unref(heldFrame.get());
    if (result < 0) return -5;
  }
  return 0;
}

int MCAudioConvertBase::SendFrameConvert(AVFrame* frame) {
  constexpr const char* kPlace = "MCAudioConvertBase::SendFrameConvert";
  if (!frame || frame->nb_samples <= 0) return 0;
  if (!heldFrame) {
    error.Set(AVERROR(ENOMEM), kPlace);
    return AVERROR(ENOMEM);
  }
  // Whatever is still held goes in first, in order (the machine normally
  // drains the stage before it sends the next frame).
  int result = DrainHeld();
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  const AVChannelLayout& layout = frame->ch_layout;
  // A change in layout, rate or sample format rebuilds the chain for the new input.
  const bool layoutChanged = av_channel_layout_compare(&layout, &inChannelLayout) != 0 ||
                             layout.nb_channels != inChannels;
  if (layoutChanged || frame->sample_rate != inSampleRate || frame->format != inSampleFormat) {
    av_channel_layout_uninit(&inChannelLayout);
    av_channel_layout_copy(&inChannelLayout, &layout);
    inChannels = layout.nb_channels;
    if (frame->sample_rate > 0 && inSampleRate > 0) {
      nextPts = av_rescale_q(nextPts, AVRational{1, inSampleRate}, AVRational{1, frame->sample_rate});
    }
    inSampleRate = frame->sample_rate;
    inSampleFormat = frame->format;
    nextPtsTimeBase = AVRational{1, inSampleRate > 0 ? inSampleRate : 1};
    result = ConfigureFilter(settings);
    if (result < 0) return result;
  }
  if (fillGaps) {
    if (frame->pts != AV_NOPTS_VALUE) {
      const int64_t gap = frame->pts - nextPts;
      // Only gaps longer than a tenth of a second are filled: at 48000 Hz, more than 4800 samples;
      // smaller gaps and overlaps are closed by restamping.
      if (gap >= 1 && gap > frame->sample_rate / 10 && gap <= kMaxGap) {
        nextPts += gap;
        silenceLeft = gap;
      }
    }
    // With gap filling on, frames are stamped back to back, so the output times have no holes.
    frame->pts = nextPts;
  }
  nextPts = frame->pts + frame->nb_samples;
  av_frame_unref(heldFrame.get());
  // The caller's frame is emptied; its data now lives in heldFrame.
  av_frame_move_ref(heldFrame.get(), frame);
  // With a gap pending, the frame waits until GetFrameConvert has fed the silence before it.
  if (silenceLeft == 0) {
    result = FeedHeld();
    if (result < 0) {
      error.Set(result, kPlace);
      return result;
    }
  }
  return 0;
}

int MCAudioConvertBase::GetFrameConvert(AVFrame* out) {
  constexpr const char* kPlace = "MCAudioConvertBase::GetFrameConvert";
  av_frame_unref(out);
  // A copy keeps this chain alive for the whole call.
  std::shared_ptr<MCAudioFilter> current = filter;
  int result = FeedHeld();
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  IAELinkerFfmpeg* linker = current->linker;
  const int available = linker->GetAvailableSamples();
  AVFrame* pulled = nullptr;
  if (current->running) {
    // While running, a frame is pulled only when the chain holds more than one frame's samples;
    // otherwise EAGAIN asks for more input.
    if (available <= current->frameSize) return AVERROR(EAGAIN);
    pulled = linker->PullFrame(static_cast<int>(current->frameSize), false);
  } else {
    if (available <= 0) return AVERROR_EOF;
    pulled = linker->PullFrame(static_cast<int>(current->frameSize), true);
    // After ResetConvert the last pull is padded to a full frame unless the encoder takes a short
    // last frame.
    if (pulled && !shortLastFrame) pulled->nb_samples = static_cast<int>(current->frameSize);
  }
  if (!pulled) {
    error.Set(-5, kPlace);
    return -5;
  }
  result = av_frame_ref(out, pulled);
  av_frame_free(&pulled);
  if (result < 0) {
    error.Set(result, kPlace);
    return result;
  }
  return 0;
}

int MCAudioConvertBase::DrainHeld() {
  const int64_t keep = filter->frameSize;
  // An unlimited frame size makes the loop in FeedHeld push all held silence and the held frame.
  filter->frameSize = std::numeric_limits<int64_t>::max();
  const int result = FeedHeld();
  filter->frameSize = keep;
  return result;
}

void MCAudioConvertBase::ResetConvert() {
  // Held silence and the frame after it belong before the end.
  DrainHeld();
  filter->running = false;
  // The chain is disabled after the drain, so the held audio is already inside it; from here
  // GetFrameConvert flushes until AVERROR_EOF.
  filter->linker->EnableAll(false);
}

}  // namespace tw::engine
