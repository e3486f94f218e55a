// Common base of every effect: the input format and the argument store.
// Output formats equal the input unless an effect says otherwise.
#pragma once

#include "audioeffect/CAEArg.h"
#include "audioeffect/include/twAudioEffect.h"

class CEffectBase : public IAEEffect {
public:
  float GetTimeRatio() override { return 1.0f; }
  void SetInChannels(int value, int input) override;
  void SetInSampleRate(int value, int input) override;
  void SetInSampleFmt(AESmplFmt value, int input) override;
  int GetInChannels(int input) override;
  int GetInSampleRate(int input) override;
  AESmplFmt GetInSampleFmt(int input) override;
  int GetOutChannels() override { return channels_; }
  int GetOutSampleRate() override { return sample_rate_; }
  AESmplFmt GetOutSampleFmt() override { return sample_fmt_; }
  IAEArg* GetArg() override { return &args_; }

protected:
  const CAEArg& Args() const { return args_; }

  int channels_ = 0;
  int sample_rate_ = 0;
  AESmplFmt sample_fmt_ = AE_SMPL_FMT_NONE;

private:
  CAEArg args_;
};
