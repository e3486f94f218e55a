// Automatic gain control (type 13) with WebRTC's gain control, one instance
// per channel so that stereo stays stereo, on blocks of 160 samples at 16000,
// 32000 or 48000 Hz. Arguments: "agc_type" (uint32: 0 unchanged, 1 adaptive
// analog, 2 adaptive digital, 3 fixed digital), "agc_FixdValue" (uint32
// compression gain in dB for type 0), "agc_FlushData" (bool, true: process
// what is still held at the end of the stream).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"

#include <memory>
#include <vector>

class CEffectAgc : public CEffectOutputBase {
public:
  ~CEffectAgc() override;

  int Reset() override;
  // -1 while not enabled.
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -1 when WebRTC refuses the mode or the configuration.
  int Enable(bool on) override;

  // 16000, 32000 or 48000: the smallest that holds the effect's rate.
  static int ProcessingRate(int rate);

private:
  struct Deleter {
    void operator()(void* handle) const;
  };
  static constexpr int kBlock = 160;  // frames in one block WebRTC takes
  // Processes one block of `kBlock` frames; false when WebRTC fails on it.
  bool Process(AESmplBuf block);

  bool enabled_ = false;
  int rate_ = 0;
  CEffectRsmpl input_;
  std::vector<std::unique_ptr<void, Deleter>> controls_;
};
