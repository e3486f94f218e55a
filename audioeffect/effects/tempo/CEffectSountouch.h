// Tempo or pitch (type 8) through SoundTouch. Arguments: "st_tempo" (float,
// used when above 0) and "st_pitch" (float, used only without a tempo and
// when above 0). Works on float in the stream's own channels and rate.
#pragma once

#include "audioeffect/CEffectBase.h"
#include "audioeffect/CEffectRsmpl.h"

#include <memory>

namespace soundtouch {
class SoundTouch;
}

class CEffectSountouch : public CEffectBase {
public:
  CEffectSountouch();
  ~CEffectSountouch() override;

  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int PullSamples(AESmplBuf buffer, int nb_samples) override;
  int GetAvailableSamples() override { return output_.GetAvailableSamples(); }
  // Enable(false) flushes what SoundTouch holds; Enable(true) twice changes
  // nothing.
  int Enable(bool on) override;
  float GetTimeRatio() override;
  bool IsMultiInput() override { return false; }

private:
  // Moves every frame SoundTouch has ready into the output converter.
  void Drain(int piece);

  bool enabled_ = false;
  CEffectRsmpl input_;
  CEffectRsmpl output_;
  std::unique_ptr<soundtouch::SoundTouch> touch_;
};
