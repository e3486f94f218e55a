// Base of the effects that hand their output on from one embedded FIFO:
// pulls and the available count are that FIFO's.
#pragma once

#include "audioeffect/CEffectBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectOutputBase : public CEffectBase {
public:
  int PullSamples(AESmplBuf buffer, int nb_samples) override {
    return output_.PullSamples(buffer, nb_samples);
  }
  int GetAvailableSamples() override { return output_.GetAvailableSamples(); }
  bool IsMultiInput() override { return false; }

protected:
  CEffectRsmpl output_;
};
