// Silence removal (type 3): runs of silent frames as long as half a
// millisecond or longer are dropped, shorter ones kept. No arguments.
#pragma once

#include "audioeffect/CEffectBase.h"
#include "audioeffect/CEffectRsmpl.h"

class CEffectRemoveMute : public CEffectBase {
public:
  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override { return output_.GetAvailableSamples(); }
  int Enable(bool on) override;
  bool IsMultiInput() override { return false; }

private:
  // Keeps a held silent run shorter than the limit, drops a longer one.
  void SettleHold();

  bool enabled_ = false;
  CEffectRsmpl hold_;
  CEffectRsmpl output_;
};
