// Two-input mixer (type 12): the caller pushes the second signal under input
// index 1. Arguments: "mix_volume_src", "mix_volume_dst" (int32 percent),
// "mixmem_fSize" (uint32 samples per mix, 0: whatever both inputs hold),
// "mixmem_FlushData" (int32: 1 mixes at the end only what both inputs cover,
// 2 everything with the shorter input padded, other values nothing),
// "mixmem_Outfmt", "mixmem_Outchnl", "mixmem_Outsmpl" (uint32, default
// input 0's format).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/effects/AudioGraph.h"

class CEffectMixerMem : public CEffectOutputBase {
public:
  int Reset() override;
  // 0 while not enabled, and for an input other than 0 and 1.
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -1 when the mixing graph cannot be built; the effect then stays disabled.
  int Enable(bool on) override;
  bool IsMultiInput() override { return true; }

  void SetInChannels(int value, int input) override;
  void SetInSampleRate(int value, int input) override;
  void SetInSampleFmt(AESmplFmt value, int input) override;
  int GetInChannels(int input) override;
  int GetInSampleRate(int input) override;
  AESmplFmt GetInSampleFmt(int input) override;
  AESmplFmt GetOutSampleFmt() override;
  int GetOutChannels() override;
  int GetOutSampleRate() override;

private:
  // Mixes n samples of each input into the output; returns the frames the
  // output received.
  int Mix(int n, int keep);
  ae::AudioFormat OutFormat();

  bool enabled_ = false;
  int block_ = 0;
  ae::AudioFormat in_[2] = {{0, 0, AE_SMPL_FMT_NONE}, {0, 0, AE_SMPL_FMT_U8}};
  ae::AudioFormat out_;
  int64_t pts_ = 0;
  ae::AudioGraph graph_;
  CEffectRsmpl converters_[2];
};
