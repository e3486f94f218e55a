// Tempo and pitch together (type 7) through SBSMS. Arguments: "sbsms_tempo"
// and "sbsms_pitch" (float, 1.0); a factor of 0 or below is refused. Works on
// stereo float at 44100 Hz; the output is as long as the input times the
// stretch (1 / tempo).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"

#include <memory>

namespace _sbsms_ {
class SBSMS;
class SBSMSQuality;
class Slide;
}  // namespace _sbsms_
class CSmsFifo;

class CEffectSbsms : public CEffectOutputBase {
public:
  CEffectSbsms();
  ~CEffectSbsms() override;

  int Reset() override { return output_.Reset(); }
  // 0 while not enabled.
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int Enable(bool on) override;
  float GetTimeRatio() override;

private:
  // Renders one engine frame into the output, at most `limit` frames of it;
  // returns the frames rendered (0 when the engine gives none).
  long RenderOnce(long limit);
  void Release();

  bool enabled_ = false;
  float stretch_ = 1.0f;
  int64_t in_count_ = 0;
  int64_t out_count_ = 0;
  std::unique_ptr<_sbsms_::SBSMSQuality> quality_;
  std::unique_ptr<_sbsms_::Slide> rate_slide_;
  std::unique_ptr<_sbsms_::Slide> pitch_slide_;
  std::unique_ptr<CSmsFifo> feeder_;
  std::unique_ptr<_sbsms_::SBSMS> engine_;
};
