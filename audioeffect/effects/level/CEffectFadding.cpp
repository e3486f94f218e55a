/*
 * Passes the stream through to output_ while diverting the frames of one range into the ramp_
 * converter. Once the whole range is held, ApplyRamp pulls it, multiplies it by a linear gain and
 * pushes it to output_ before the rest of the block follows, so frame order is kept. Enable(true)
 * reads the range from the arguments into ranges_; Enable(false) flushes the ramp and clears the
 * range.
 */
#include "audioeffect/effects/level/CEffectFadding.h"

#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/SampleMath.h"

#include <algorithm>

int CEffectFadding::Reset() {
  ramp_.Reset();
  return output_.Reset();
}

int CEffectFadding::Enable(bool on) {
  if (on == enabled_) return 0;
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  if (!on) {
    // A stream that ends inside the range is faded over what arrived.
    ApplyRamp();
    ramp_.Enable(false);
    output_.Enable(false);
    ranges_.clear();
    enabled_ = false;
    return 0;
  }
  int result = ae::SetUpConverter(ramp_, format, format);
  if (result >= 0) result = ae::SetUpConverter(output_, format, format);
  if (result < 0) return result;
  const CAEArg& args = Args();
  time_type_ = args.GetInt("fading_time_type", time_type_);
  // Milliseconds become frames: at 48000 Hz, start 500 and duration 1000 give the range 24000 to
  // 72000.
  if (time_type_ == 1) {
    const float rate = static_cast<float>(sample_rate_);
    const int64_t start =
        static_cast<int64_t>(static_cast<float>(args.GetInt("fading_ms_start", 0)) / 1000.0f * rate);
    const int64_t length = static_cast<int64_t>(
        static_cast<float>(args.GetInt("fading_ms_duration", 0)) / 1000.0f * rate);
    ranges_.emplace_back(start, start + length);
  } else if (time_type_ == 2) {
    ranges_.emplace_back(args.GetInt64("fading_smpl_start", 0), args.GetInt64("fading_smpl_end", 0));
  }
  fade_in_ = args.GetBool("fading_in", fade_in_);
  position_ = 0;
  enabled_ = true;
  return 0;
}

void CEffectFadding::ApplyRamp() {
  const int b = ramp_.GetAvailableSamples();
  if (b < 1) return;
  ae::BufferPtr frames = ae::NewScratch({channels_, sample_rate_, sample_fmt_}, b);
  if (!frames || ramp_.PullSamples(frames.get(), b) != b) return;
  const bool in = fade_in_;
  // A gain of k/b fades in and (b-k)/b fades out. For b = 4 that is 0, .25, .5, .75 or 1, .75, .5,
  // .25.
  ae::ApplyGain(frames.get(), sample_fmt_, channels_, b, [b, in](int k) {
    return in ? static_cast<double>(k) / b : static_cast<double>(b - k) / b;
  });
  output_.PushSamples(frames.get(), b, 0);
}

int CEffectFadding::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_ || !buffer || nb_samples <= 0) return 0;
  const int64_t pos = position_;
  const int64_t stop = pos + nb_samples;
  position_ = stop;
  if (ranges_.empty() || stop < ranges_.front().first) {
    output_.PushSamples(buffer, nb_samples, 0);
    return nb_samples;
  }
  const auto [s, e] = ranges_.front();
  // Offsets inside this block: before the range, inside it, after it.
  const int64_t ramp_from = std::clamp(s, pos, stop) - pos;
  const int64_t ramp_to = std::clamp(std::max(e, s), pos, stop) - pos;
  if (ramp_from > 0) output_.PushSamplesAt(buffer, 0, static_cast<int>(ramp_from), 0);
  if (ramp_to > ramp_from) {
    ramp_.PushSamplesAt(buffer, static_cast<int>(ramp_from), static_cast<int>(ramp_to - ramp_from), 0);
  }
  // A range whose end is not after its start needs no frames, so it is dropped at the first block
  // that reaches it.
  if (ramp_.GetAvailableSamples() >= e - s) {
    ApplyRamp();
    ranges_.erase(ranges_.begin());
  }
  if (ramp_to < nb_samples) {
    output_.PushSamplesAt(buffer, static_cast<int>(ramp_to), nb_samples - static_cast<int>(ramp_to), 0);
  }
  return nb_samples;
}

int CEffectFadding::PullSamples(AESmplBuf buffer, int nb_samples) {
  if (output_.GetAvailableSamples() > 0) return output_.PullSamples(buffer, nb_samples);
  return enabled_ && !ranges_.empty() ? -2 : 0;
}
