// Reverse (type 11): collects the whole stream and hands it on backwards at
// its end. The stream is held in memory until then. No arguments.
#pragma once

#include "audioeffect/CEffectBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectReverse : public CEffectBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override { return output_.GetAvailableSamples(); }
  int Enable(bool on) override;
  bool IsMultiInput() override { return false; }

private:
  bool enabled_ = false;
  CEffectRsmpl collect_;
  CEffectRsmpl output_;
};
