/*
 * Runs the stream through output_, set up to resample from the input rate to TargetRate(rate,
 * "sox_ratio") with channels and format unchanged.
 */
#include "audioeffect/effects/level/CEffectSpeed.h"

#include "audioeffect/effects/EffectFormat.h"

#include <cmath>

int CEffectSpeed::TargetRate(int rate, float ratio) {
  // The negated test also rejects a NaN ratio.
  if (!(ratio > 0.0f) || rate < 1) return 0;
  // For 48000 Hz and ratio 7, 48000 / 7 = 6857.1 is truncated to 6857 and cleared to the even
  // 6856.
  const float target = static_cast<float>(rate) / ratio;
  if (!std::isfinite(target) || target >= 2147483647.0f) return 0;
  // An even rate, as the resampler is given it.
  return static_cast<int>(target) & ~1;
}

int CEffectSpeed::Enable(bool on) {
  if (!on) {
    enabled_ = false;
    return output_.Enable(false);
  }
  if (enabled_) return 0;
  const int target = TargetRate(sample_rate_, Args().GetFloat("sox_ratio", 1.0f));
  if (target < 1) return -1;
  const ae::AudioFormat in{channels_, sample_rate_, sample_fmt_};
  const int result = ae::SetUpConverter(output_, in, {channels_, target, sample_fmt_});
  if (result < 0) return result;
  enabled_ = true;
  return 0;
}

int CEffectSpeed::PushSamples(AESmplBuf buffer, int nb_samples, int input) {
  if (!enabled_) return 0;
  return output_.PushSamples(buffer, nb_samples, input);
}


float CEffectSpeed::GetTimeRatio() {
  const float ratio = Args().GetFloat("sox_ratio", 1.0f);
  // Ratio 2 gives 0.5, the output lasting half as long; an invalid ratio reports 1.
  return ratio > 0.0f ? 1.0f / ratio : 1.0f;
}
