// The input side of the SBSMS engine: SBSMS pulls its input through
// samples(), which this feeder serves from a converter holding the stream as
// stereo float at 44100 Hz. SBSMS treats an empty answer as silence and
// keeps rendering, so the effect renders only while enough input is held,
// and the feeder hands out silence only once the stream has ended.
#pragma once

#include "audioeffect/CEffectRsmpl.h"

#include <sbsms.h>

#include <vector>

class CSmsFifo : public _sbsms_::SBSMSInterfaceSliding {
public:
  static constexpr int kRate = 44100;

  CSmsFifo(_sbsms_::Slide* rate, _sbsms_::Slide* pitch, _sbsms_::SBSMSQuality* quality);

  long samples(_sbsms_::audio* buffer, long n) override;

  CEffectRsmpl& Input() { return input_; }
  // 1 when the input converter holds mono, which is doubled for the engine.
  void SetChannels(int channels) { channels_ = channels; }
  // After the end of the stream a short answer is completed with silence.
  void SetEnded(bool ended) { ended_ = ended; }

private:
  CEffectRsmpl input_;
  bool ended_ = false;
  int channels_ = 2;
  std::vector<float> mono_;
};
