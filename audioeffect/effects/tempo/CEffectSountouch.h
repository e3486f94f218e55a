// Tempo or pitch (type 8) through SoundTouch. Arguments: "st_tempo" (float,
// used when above 0) and "st_pitch" (float, used only without a tempo and
// when above 0). Works on float in the stream's own channels and rate.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"

#include <memory>

namespace soundtouch {
class SoundTouch;
}

class CEffectSountouch : public CEffectOutputBase {
public:
  CEffectSountouch();
  ~CEffectSountouch() override;

  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // Enable(false) flushes what SoundTouch holds; Enable(true) twice changes
  // nothing.
  int Enable(bool on) override;
  float GetTimeRatio() override;

private:
  // Moves every frame SoundTouch has ready into the output converter.
  void Drain(int piece);

  bool enabled_ = false;
  CEffectRsmpl input_;
  std::unique_ptr<soundtouch::SoundTouch> touch_;
};
