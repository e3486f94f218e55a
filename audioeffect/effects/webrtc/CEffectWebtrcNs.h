// Noise suppression (type 9) with WebRTC's noise suppressor, one instance per
// channel, on blocks of 160 samples at 16000 Hz. Argument: "webrtc_ns_level"
// (int32 0 mildest to 3 most aggressive; other values make Enable fail).
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/effects/webrtc/WebrtcLegacy.h"

#include <memory>
#include <vector>

class CEffectWebtrcNs : public CEffectOutputBase {
public:
  ~CEffectWebtrcNs() override;

  int Reset() override;
  // -1 while not enabled: nothing is suppressed or passed before Enable(true).
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -1 when a suppressor cannot be made or takes no policy; the effect then
  // stays disabled. Enable(true) twice changes nothing.
  int Enable(bool on) override;

private:
  struct Deleter {
    void operator()(NsHandle* handle) const { WebRtcNs_Free(handle); }
  };
  static constexpr int kBlock = 160;  // 10 ms at the suppressor's 16 kHz
  // Suppresses one block of `kBlock` frames in place.
  void Process(AESmplBuf block);

  bool enabled_ = false;
  CEffectRsmpl input_;
  std::vector<std::unique_ptr<NsHandle, Deleter>> suppressors_;
};
