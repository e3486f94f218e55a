// Volume (type 6) through FFmpeg's volume filter. Argument: "volume_ratio"
// (float, 1.0): the amplitude factor.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/effects/AudioGraph.h"

#include <string>

class CEffectVolume : public CEffectOutputBase {
public:
  int Reset() override { return output_.Reset(); }
  // -1 while not enabled.
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -1 when the graph cannot be built; the effect then stays disabled.
  int Enable(bool on) override;

  // The filter description for a factor: six significant digits.
  static std::string Description(float ratio);

private:
  bool enabled_ = false;
  int64_t pts_ = 0;
  ae::AudioGraph graph_;
};
