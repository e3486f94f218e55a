/*
 * A resampling effect built around an AEConvertFifo. Enable(true) configures the converter from
 * the input fields and the output arguments, pushes write input through it, and pulls read
 * converted samples out. Each output getter falls back to the input value when its argument is
 * missing or out of range. Disabling drains what the converter still holds. Pulls and peeks are
 * all-or-nothing: when fewer samples are buffered than asked for, they return 0 or null.
 */
#include "audioeffect/CEffectRsmpl.h"

#include "audioeffect/SampleBuffer.h"

extern "C" {
#include <libavutil/error.h>
}

int CEffectRsmpl::Reset() { return fifo_.ClearFifo(); }

int CEffectRsmpl::PushSamples(AESmplBuf buffer, int nb_samples, int input) {
  return PushSamplesAt(buffer, 0, nb_samples, input);
}

int CEffectRsmpl::PullSamples(AESmplBuf buffer, int nb_samples) {
  return PullSamplesAt(buffer, 0, nb_samples);
}

int CEffectRsmpl::GetAvailableSamples() { return fifo_.Available(); }

int CEffectRsmpl::Enable(bool on) {
  // Repeating the current state is a no-op returning 0, so a second Enable(true) does not
  // reconfigure.
  if (on == enabled_) return 0;
  if (!on) {
    enabled_ = false;
    // End of stream: what the resampler still holds belongs to the output.
    return fifo_.Drain();
  }
  const AESmplFmt out_fmt = GetOutSampleFmt();
  const int out_channels = GetOutChannels();
  // Sample buffers have eight planes; a wider planar layout cannot travel.
  if (ae::PlaneCount(sample_fmt_, channels_) == 0 || ae::PlaneCount(out_fmt, out_channels) == 0) {
    return AVERROR(EINVAL);
  }
  const int error = fifo_.Configure(ae::AeToFf(sample_fmt_), sample_rate_, channels_,
                                    ae::AeToFf(out_fmt), GetOutSampleRate(), out_channels);
  // Enabled only when configured: a half-built converter would pass samples
  // through unconverted.
  enabled_ = error >= 0;
  return error;
}

// A chnl_out of zero or below falls back to the input channel count, as an unset argument does.
int CEffectRsmpl::GetOutChannels() {
  const int value = Args().GetInt("chnl_out", channels_);
  return value > 0 ? value : channels_;
}

int CEffectRsmpl::GetOutSampleRate() {
  const int value = Args().GetInt("smplr_out", sample_rate_);
  return value > 0 ? value : sample_rate_;
}

AESmplFmt CEffectRsmpl::GetOutSampleFmt() {
  const int value = Args().GetInt("fmt_out", sample_fmt_);
  // Only values 0 to 11 are taken as a format; anything else keeps the input format.
  return value >= 0 && value <= 11 ? static_cast<AESmplFmt>(value) : sample_fmt_;
}

int CEffectRsmpl::PushSamplesAt(AESmplBuf buffer, int offset, int nb_samples, int) {
  // Input is refused while the FIFO does not accept it, for example before a successful Enable.
  if (!buffer || nb_samples <= 0 || !fifo_.AcceptsInput()) return 0;
  uint8_t* planes[ae::kMaxPlanes];
  // The layout the FIFO was configured for, even if the input was changed since.
  ae::OffsetPlanes(ae::FfToAe(fifo_.InFormat()), fifo_.InChannels(), buffer, offset, planes);
  return fifo_.Write(planes, nb_samples);
}

int CEffectRsmpl::PullSamplesAt(AESmplBuf buffer, int offset, int nb_samples) {
  // All-or-nothing: asking for 100 with 99 buffered returns 0 and takes nothing.
  if (!buffer || nb_samples <= 0 || fifo_.Available() < nb_samples) return 0;
  uint8_t* planes[ae::kMaxPlanes];
  ae::OffsetPlanes(ae::FfToAe(fifo_.OutFormat()), fifo_.OutChannels(), buffer, offset, planes);
  return fifo_.Read(planes, nb_samples);
}

AVFrame* CEffectRsmpl::PullFrame(int nb_samples) {
  if (nb_samples <= 0 || fifo_.Available() < nb_samples) return nullptr;
  return fifo_.ReadFrame(nb_samples);
}

int CEffectRsmpl::PeekSamples(AESmplBuf buffer, int offset, int nb_samples, int from) {
  // With from = 10 and nb_samples = 5, at least 15 samples must be buffered.
  if (!buffer || nb_samples < 1 || from < 0 || fifo_.Available() < from + nb_samples) return 0;
  uint8_t* planes[ae::kMaxPlanes];
  ae::OffsetPlanes(ae::FfToAe(fifo_.OutFormat()), fifo_.OutChannels(), buffer, offset, planes);
  return fifo_.Peek(planes, nb_samples, from);
}
