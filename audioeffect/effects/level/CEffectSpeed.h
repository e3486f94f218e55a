// Speed change (type 5): resamples to rate / "sox_ratio" and hands the
// result on as if it still had the input rate, so tempo and pitch change
// together. Argument: "sox_ratio" (float, 1.0; 2 plays twice as fast).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"

class CEffectSpeed : public CEffectOutputBase {
public:
  int Reset() override { return output_.Reset(); }
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // A ratio of 0 or below, or one that leaves no usable rate, is refused.
  int Enable(bool on) override;
  float GetTimeRatio() override;

  // The rate the stream is resampled to; 0 when the ratio gives none.
  static int TargetRate(int rate, float ratio);

private:
  bool enabled_ = false;
};
