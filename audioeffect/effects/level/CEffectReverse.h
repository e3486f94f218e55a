// Reverse (type 11): collects the whole stream and hands it on backwards at
// its end. The stream is held in memory until then. No arguments.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectReverse : public CEffectOutputBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int Enable(bool on) override;

private:
  bool enabled_ = false;
  CEffectRsmpl collect_;
};
