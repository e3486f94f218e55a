/*
 * Splits a stream into vocals or accompaniment. `input_` converts incoming audio to 44100 Hz float
 * work frames. Whenever a full window is held, `ProcessWindow` builds one stereo buffer from three
 * parts: the frames kept in `overlap_`, a 10 s step taken from the input, and 5 s peeked ahead. It
 * runs the model over that buffer and passes only the step to `output_`. `Flush` runs on disable
 * and processes what remains, padded with silence. When no model loads, held frames move straight
 * to the output.
 */
#include "audioeffect/effects/separation/CEffectSpleeter.h"

#include "audioeffect/effects/EffectFormat.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kContext = 220500;  // 5 s on each side of a window
constexpr int kStep = 441000;     // 10 s handed on per window
constexpr int kWindow = kStep + kContext;  // input held before a window runs

const ae::AudioFormat kStereo{2, kRate, AE_SMPL_FMT_FLT};

// Stereo float frames in one interleaved plane.
struct Frames {
  // `planes[0]` points into `data`, so the frames can be handed to the converters as their plane
  // array; `data` starts zeroed, which is the silence `Flush` pads with.
  explicit Frames(size_t n) : data(n * 2, 0.0f) { planes[0] = reinterpret_cast<uint8_t*>(data.data()); }
  std::vector<float> data;
  uint8_t* planes[8] = {};
};

}  // namespace

CEffectSpleeter::CEffectSpleeter() = default;
CEffectSpleeter::~CEffectSpleeter() = default;

int CEffectSpleeter::Reset() {
  input_.Reset();
  output_.Reset();
  overlap_.Reset();
  return -1;
}

int CEffectSpleeter::Enable(bool on) {
  if (on == enabled_) return 0;
  if (!on) {
    Flush();
    input_.Enable(false);
    output_.Enable(false);
    overlap_.Enable(false);
    separator_.reset();
    enabled_ = false;
    return 0;
  }
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  work_ = {ae::StereoWorkChannels(channels_), kRate, AE_SMPL_FMT_FLT};
  int result = ae::SetUpConverter(input_, format, work_);
  if (result >= 0) result = ae::SetUpConverter(output_, work_, format);
  if (result >= 0) result = ae::SetUpConverter(overlap_, kStereo, kStereo);
  if (result < 0) return result;
  stem_ = Args().GetInt("spleeter_type", stem_);
  model_path_ = Args().GetString("spleeter_model_path", model_path_.c_str());
  failed_runs_ = 0;
  separator_ = ae::SplSplter::Load(model_path_);
  // A failed load still enables the effect, in pass-through, so audio keeps flowing even though -1
  // is reported.
  pass_through_ = !separator_;
  enabled_ = true;
  return pass_through_ ? -1 : 0;
}

int CEffectSpleeter::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_ || !buffer || nb_samples <= 0) return 0;
  const int taken = input_.PushSamples(buffer, nb_samples, 0);
  if (pass_through_) {
    ae::MoveFrames(input_, output_, work_, input_.GetAvailableSamples());
    return taken;
  }
  // Every full window held is processed, so input never piles up.
  while (input_.GetAvailableSamples() >= kWindow) ProcessWindow();
  return taken;
}

void CEffectSpleeter::Separate(float* frames, int n, int from, int count) {
  // `Run` works in place, so on success the window holds the chosen stem; a failure is only
  // counted, and the input frames go on.
  if (separator_->Run(frames, n, stem_) != n) ++failed_runs_;
  // Offsets count stereo frames, two floats each.
  float* part = frames + 2L * from;
  if (work_.channels == 1) ae::StereoToMono(part, part, count);
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(part)};
  output_.PushSamples(planes, count, 0);
}

void CEffectSpleeter::TakeInput(float* stereo, int n, bool peek) {
  if (n < 1) return;
  std::vector<float> mono;
  float* target = stereo;
  if (work_.channels == 1) {
    mono.resize(static_cast<size_t>(n));
    target = mono.data();
  }
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(target)};
  if (peek) {
    input_.PeekSamples(planes, 0, n, 0);
  } else {
    input_.PullSamples(planes, n);
  }
  // Mono work frames are widened to stereo because the model always takes two channels.
  if (work_.channels == 1) ae::MonoToStereo(mono.data(), stereo, n);
}

void CEffectSpleeter::ProcessWindow() {
  const int kept = overlap_.GetAvailableSamples();
  // The first window has nothing kept: it holds 661500 frames, and frames 0 to 441000 are handed
  // on. Later windows start with 220500 kept frames, 882000 in all, and hand on frames 220500 to
  // 661500.
  Frames window(static_cast<size_t>(kept) + kWindow);
  if (kept > 0) overlap_.PullSamples(window.planes, kept);
  TakeInput(window.data.data() + 2L * kept, kStep, false);
  TakeInput(window.data.data() + 2L * (kept + kStep), kContext, true);
  // The last 5 s of this step are the leading context of the next window.
  overlap_.Reset();
  // The overlap is copied before `Separate` overwrites the window with model output; for the first
  // window it is frames 220500 to 441000.
  overlap_.PushSamplesAt(window.planes, kept + kStep - kContext, kContext, 0);
  Separate(window.data.data(), kept + kWindow, kept, kStep);
}

void CEffectSpleeter::Flush() {
  input_.Enable(false);
  const int held = input_.GetAvailableSamples();
  if (held < 1) return;
  if (pass_through_) {
    ae::MoveFrames(input_, output_, work_, held);
    return;
  }
  const int kept = overlap_.GetAvailableSamples();
  // Padded with silence to a whole window; never smaller than what is held.
  Frames window(static_cast<size_t>(kept) + std::max(held, kWindow));
  if (kept > 0) overlap_.PullSamples(window.planes, kept);
  TakeInput(window.data.data() + 2L * kept, held, false);
  Separate(window.data.data(), kept + std::max(held, kWindow), kept, held);
}

