// Silence removal (type 3): runs of silent frames as long as half a
// millisecond or longer are dropped, shorter ones kept. No arguments.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectRemoveMute : public CEffectOutputBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int Enable(bool on) override;

private:
  // Keeps a held silent run shorter than the limit, drops a longer one.
  void SettleHold();

  bool enabled_ = false;
  CEffectRsmpl hold_;
};
