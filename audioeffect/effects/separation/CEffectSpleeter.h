// Vocal separation (type 10): a two-stem model run over overlapping windows
// of 20 s (44100 Hz stereo float); the middle 10 s of each reach the output,
// so every output sample had 5 s of context on both sides. Arguments:
// "spleeter_type" (int32: 0 hands on the vocals, other values the
// accompaniment) and "spleeter_model_path" (the SavedModel's folder).
//
// Without libtensorflow or a loadable model, Enable(true) reports -1 and the
// audio passes through unchanged; a window whose run fails passes unchanged.
#pragma once

#include "audioeffect/effects/CEffectOutputBase.h"
#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/separation/SplSplter.h"

#include <memory>
#include <string>

class CEffectSpleeter : public CEffectOutputBase {
public:
  CEffectSpleeter();
  ~CEffectSpleeter() override;

  int Reset() override;
  int PushSamples(AESmplBuf buffer, int nb_samples, int input) override;
  int Enable(bool on) override;

  // Window failures since Enable(true).
  int FailedRuns() const { return failed_runs_; }

private:
  void ProcessWindow();
  void Flush();
  // Runs the model over n frames and hands on `count` of them from `from`;
  // the unprocessed frames go on when the run fails.
  void Separate(float* frames, int n, int from, int count);
  // Takes (or copies, with peek) n input frames as stereo into `stereo`.
  void TakeInput(float* stereo, int n, bool peek);

  bool enabled_ = false;
  bool pass_through_ = false;
  int stem_ = 1;
  int failed_runs_ = 0;
  std::string model_path_;
  ae::AudioFormat work_;
  CEffectRsmpl input_;
  CEffectRsmpl overlap_;
  std::unique_ptr<ae::SplSplter> separator_;
};
