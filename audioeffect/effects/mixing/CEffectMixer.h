// File mixer (type 2): decodes an audio file and mixes it into a range of
// the stream, optionally repeating the file. Arguments: "mix_volume_src",
// "mix_volume_dst" (int32 percent, 100), "mix_start", "mix_nmb" (int64
// microseconds: start and length of the range), "mix_file_name" (string),
// "mix_repeat" (bool). A file that cannot be read leaves the stream as it is.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/effects/AudioGraph.h"
#include "audioeffect/effects/mixing/CrFFFileDecode2.h"

#include <string>

class CEffectMixer : public CEffectOutputBase {
public:
  int Reset() override { return output_.Reset(); }
  // -1 while not enabled.
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  // -1 when the mixing graph cannot be built; the effect then stays disabled.
  int Enable(bool on) override;

private:
  // Decodes until the file converter holds n samples or the file ends;
  // returns min(n, held).
  int FillFile(int n);
  // Sends the decoded frame into the file converter when its format fits.
  void TakeDecoded(const AVFrame* frame);

  bool enabled_ = false;
  bool repeat_ = false;
  bool file_open_ = false;
  std::string file_name_;
  int64_t mix_start_ = 0;
  int64_t mix_end_ = 0;
  int64_t position_ = 0;
  ae::AudioGraph graph_;
  CEffectRsmpl file_converter_;
  CrFFFileDecode2 file_;
};
