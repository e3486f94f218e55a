// Speed change (type 5): resamples to rate / "sox_ratio" and hands the
// result on as if it still had the input rate, so tempo and pitch change
// together. Argument: "sox_ratio" (float, 1.0; 2 plays twice as fast).
#pragma once

#include "audioeffect/CEffectBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectSpeed : public CEffectBase {
public:
  int Reset() override { return converter_.Reset(); }
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override { return converter_.GetAvailableSamples(); }
  // A ratio of 0 or below, or one that leaves no usable rate, is refused.
  int Enable(bool on) override;
  float GetTimeRatio() override;
  bool IsMultiInput() override { return false; }

  // The rate the stream is resampled to; 0 when the ratio gives none.
  static int TargetRate(int rate, float ratio);

private:
  bool enabled_ = false;
  CEffectRsmpl converter_;
};
