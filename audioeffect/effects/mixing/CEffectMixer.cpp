/*
 * Mixes decoded file audio into the frames from mix_start_ to mix_end_ of the stream through a
 * two-input graph. Input 0 is the stream; input 1 is the file, converted to the stream's format by
 * file_converter_. PushSamples splits each block into a lead before the range, a mixed span and a
 * tail, pushing them to output_ in that order. File audio that runs short leaves the rest of the
 * span unmixed. With repeat on, FillFile reopens the file at its end.
 */
#include "audioeffect/effects/mixing/CEffectMixer.h"

#include "audioeffect/FfmpegHandles.h"
#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/mixing/MixDescription.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kWholeStream = 576460752303423486;

int64_t ToSamples(int64_t micros, int rate) {
  // av_rescale_q rounds to the nearest sample, so 1500000 microseconds at 48000 Hz give 72000
  // frames. A rate below 1 counts as 1.
  return av_rescale_q(micros, AVRational{1, 1000000}, AVRational{1, std::max(rate, 1)});
}

}  // namespace

int CEffectMixer::Enable(bool on) {
  if (on == enabled_) return 0;
  if (!on) {
    output_.Enable(false);
    file_converter_.Enable(false);
    file_converter_.Reset();
    file_.Close();
    file_open_ = false;
    graph_.Close();
    enabled_ = false;
    return 0;
  }
  const CAEArg& args = Args();
  const float stream_volume = static_cast<float>(args.GetInt("mix_volume_src", 100)) / 100.0f;
  const float file_volume = static_cast<float>(args.GetInt("mix_volume_dst", 100)) / 100.0f;
  repeat_ = args.GetBool("mix_repeat", false);
  file_name_ = args.GetString("mix_file_name", "");
  mix_start_ = ToSamples(args.GetInt64("mix_start", 0), sample_rate_);
  const int64_t length = ToSamples(args.GetInt64("mix_nmb", kWholeStream), sample_rate_);
  // Saturates instead of overflowing when the default whole-stream length is added to the start.
  mix_end_ = length > std::numeric_limits<int64_t>::max() - mix_start_
                 ? std::numeric_limits<int64_t>::max()
                 : mix_start_ + length;
  position_ = 0;

  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  if (graph_.Open(format, 2, ae::MixDescription(stream_volume, file_volume)) < 0) return -1;
  // Without file audio the stream passes as it is: filling yields nothing.
  file_open_ = file_.Open(file_name_) == 0;
  const ae::AudioFormat decoded{file_.Channels(), file_.SampleRate(),
                                ae::FfToAe(file_.SampleFormat())};
  // The decoded format is used only when the file opened. A converter that cannot be set up from
  // it closes the file, and enabling still succeeds.
  if (file_open_ && ae::SetUpConverter(file_converter_, decoded, format) < 0) {
    file_.Close();
    file_open_ = false;
  }
  const int result = ae::SetUpConverter(output_, format, format);
  if (result < 0) {
    graph_.Close();
    return result;
  }
  enabled_ = true;
  return 0;
}

void CEffectMixer::TakeDecoded(const AVFrame* frame) {
  // file_converter_ was set up from the format reported at open, so frames in any other format are
  // dropped rather than misread.
  if (frame->format != file_.SampleFormat() || frame->sample_rate != file_.SampleRate() ||
      frame->ch_layout.nb_channels != file_.Channels()) {
    return;
  }
  file_converter_.PushSamples(frame->extended_data, frame->nb_samples, 0);
}

int CEffectMixer::FillFile(int n) {
  if (!file_open_) return 0;
  ae::FramePtr frame(av_frame_alloc());
  if (!frame) return 0;
  // A repeated file that yields nothing from its start would loop forever.
  bool got_since_open = file_converter_.GetAvailableSamples() > 0;
  while (file_converter_.GetAvailableSamples() < n) {
    const int result = file_.ReadFrame(frame.get());
    if (result == 0) {
      TakeDecoded(frame.get());
      got_since_open = got_since_open || frame->nb_samples > 0;
      av_frame_unref(frame.get());
      continue;
    }
    // Only end of file can trigger a reopen. Any other read error, or a failed reopen, stops
    // filling with what is already held.
    if (result == AVERROR_EOF && repeat_ && got_since_open) {
      file_open_ = file_.Open(file_name_) == 0;
      got_since_open = false;
      if (file_open_) continue;
    }
    break;
  }
  return std::min(n, file_converter_.GetAvailableSamples());
}

int CEffectMixer::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return -1;
  if (!buffer || nb_samples <= 0) return 0;
  const int64_t pos = position_;
  const int64_t end = pos + nb_samples;
  position_ = end;
  if (end < mix_start_ || pos >= mix_end_) {
    output_.PushSamples(buffer, nb_samples, 0);
    return nb_samples;
  }
  // For a 2048-frame block at pos 0 and the range 1000 to 1500, the lead is 1000, the span 500 and
  // the tail 548. If the file yields only 200, the tail starts at 1200 and its 848 frames pass
  // unmixed.
  const int lead = static_cast<int>(std::clamp<int64_t>(mix_start_ - pos, 0, nb_samples));
  int span = nb_samples - lead;
  if (end > mix_end_) span -= static_cast<int>(end - mix_end_);
  if (lead > 0) output_.PushSamplesAt(buffer, 0, lead, 0);
  int got = span > 0 ? FillFile(span) : 0;
  if (got > 0) {
    const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
    ae::BufferPtr file_part = ae::NewScratch(format, got);
    if (file_part && file_converter_.PullSamples(file_part.get(), got) == got &&
        graph_.Add(0, buffer, lead, got, pos + lead) >= 0 &&
        graph_.Add(1, file_part.get(), 0, got, pos + lead) >= 0) {
      graph_.Take(output_);
    } else {
      // The stretch could not be mixed: it passes unmixed rather than vanish.
      output_.PushSamplesAt(buffer, lead, got, 0);
    }
  }
  got = std::max(got, 0);
  if (lead + got < nb_samples) output_.PushSamplesAt(buffer, lead + got, nb_samples - lead - got, 0);
  return nb_samples;
}

