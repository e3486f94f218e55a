// Fade (type 4): a linear fade-in or fade-out ramp over one range of the
// stream. Arguments: "fading_time_type" (int32: 1 milliseconds, 2 samples,
// other: no range), "fading_ms_start", "fading_ms_duration" (int32),
// "fading_smpl_start", "fading_smpl_end" (int64), "fading_in" (bool).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"

#include <utility>
#include <vector>

class CEffectFadding : public CEffectOutputBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -2 while the output is empty because a range is still being collected.
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int Enable(bool on) override;

private:
  // Ramps everything the ramp FIFO holds and moves it to the output.
  void ApplyRamp();

  bool enabled_ = false;
  int32_t time_type_ = 1;
  bool fade_in_ = true;
  int64_t position_ = 0;
  std::vector<std::pair<int64_t, int64_t>> ranges_;
  CEffectRsmpl ramp_;
};
