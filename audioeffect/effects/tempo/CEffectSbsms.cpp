/*
 * Changes tempo and pitch through the SBSMS engine. `CSmsFifo` feeds the engine from a converter
 * that turns input into 44100 Hz float work frames. `RenderOnce` reads rendered stereo frames and
 * pushes them to `output_`, which converts them back to the stream's format. `in_count_` and
 * `out_count_` count work frames on both sides; `Enable(false)` uses them to render until the
 * output reaches the input length times the stretch, then releases the engine objects.
 */
#include "audioeffect/effects/tempo/CEffectSbsms.h"

#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/tempo/CSmsFifo.h"

#include <sbsms.h>

#include <algorithm>
#include <vector>

namespace {

// The engine is always built for stereo; `RenderOnce` folds its output to mono when the work
// format has one channel.
constexpr int kChannels = 2;
// Input frames the engine may pull within one rendered frame: it fills its
// analysis pipeline (about a hundred input frames) at the start. Rendering
// waits until this much is held, so it never runs dry mid-stream.
constexpr long kReserveFrames = 128;

ae::AudioFormat Work(int channels) {
  return {ae::StereoWorkChannels(channels), CSmsFifo::kRate, AE_SMPL_FMT_FLT};
}

}  // namespace

CEffectSbsms::CEffectSbsms() = default;
CEffectSbsms::~CEffectSbsms() { Release(); }

void CEffectSbsms::Release() {
  engine_.reset();
  feeder_.reset();
  rate_slide_.reset();
  pitch_slide_.reset();
  quality_.reset();
}

int CEffectSbsms::Enable(bool on) {
  if (on == enabled_) return 0;
  if (on) {
    const float tempo = Args().GetFloat("sbsms_tempo", 1.0f);
    const float pitch = Args().GetFloat("sbsms_pitch", 1.0f);
    // The negated comparisons also refuse `NaN`.
    if (!(tempo > 0.0f) || !(pitch > 0.0f)) return -1;
    const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
    int result = ae::SetUpConverter(output_, Work(channels_), format);
    if (result < 0) return result;
    quality_ = std::make_unique<_sbsms_::SBSMSQuality>(&_sbsms_::SBSMSQualityStandard);
    rate_slide_ = std::make_unique<_sbsms_::Slide>(_sbsms_::SlideConstant, tempo);
    pitch_slide_ = std::make_unique<_sbsms_::Slide>(_sbsms_::SlideConstant, pitch);
    feeder_ = std::make_unique<CSmsFifo>(rate_slide_.get(), pitch_slide_.get(), quality_.get());
    feeder_->SetChannels(Work(channels_).channels);
    // The feeder's input converter is set up after the feeder exists; a failure releases what was
    // just made.
    result = ae::SetUpConverter(feeder_->Input(), format, Work(channels_));
    if (result < 0) {
      Release();
      return result;
    }
    engine_ = std::make_unique<_sbsms_::SBSMS>(kChannels, quality_.get(), true);
    stretch_ = rate_slide_->getTotalStretch();
    in_count_ = 0;
    out_count_ = 0;
    enabled_ = true;
    return 0;
  }
  // End of stream: render until the output is as long as the input times
  // the stretch. The feeder completes the input with silence, and the loop
  // is bounded in case the engine stops giving output.
  enabled_ = false;
  CEffectRsmpl& input = feeder_->Input();
  // `in_count_` counts the growth of the converter's holding, in work frames, not the frames the
  // caller passed in.
  const int before = input.GetAvailableSamples();
  input.Enable(false);
  in_count_ += input.GetAvailableSamples() - before;
  feeder_->SetEnded(true);
  // With a stretch of 2, 44100 input frames give a target of 88200. If each render gives 1024
  // frames, `budget` allows 86 renders plus 512 spare ones.
  const int64_t target = static_cast<int64_t>(static_cast<double>(in_count_) * stretch_);
  const long per_frame = std::max(1L, static_cast<long>(engine_->getInputFrameSize() * stretch_));
  int64_t budget = (target - out_count_) / per_frame + 4 * kReserveFrames;
  while (out_count_ < target && budget-- > 0) {
    // The limit is capped at 1 << 20 so it fits a `long`, and it trims the last render so the
    // output never exceeds the target.
    if (RenderOnce(static_cast<long>(std::min<int64_t>(target - out_count_, 1 << 20))) <= 0) break;
  }
  output_.Enable(false);
  Release();
  return 0;
}

long CEffectSbsms::RenderOnce(long limit) {
  const long rendered = engine_->renderFrame(feeder_.get());
  if (rendered <= 0) return 0;
  std::vector<_sbsms_::audio> block(static_cast<size_t>(rendered));
  const long got = engine_->read(feeder_.get(), block.data(), rendered);
  // Frames beyond `limit` are read from the engine and dropped.
  const long keep = std::min(got, limit);
  if (keep > 0) {
    auto* stereo = reinterpret_cast<float*>(block.data());
    if (Work(channels_).channels == 1) ae::StereoToMono(stereo, stereo, static_cast<int>(keep));
    uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(stereo)};
    output_.PushSamples(planes, static_cast<int>(keep), 0);
    out_count_ += keep;
  }
  // `got`, not `keep`, is returned, so a caller's loop stops only when the engine yields nothing.
  return got;
}

int CEffectSbsms::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_ || !engine_ || !buffer || nb_samples <= 0) return 0;
  CEffectRsmpl& input = feeder_->Input();
  const int before = input.GetAvailableSamples();
  const int taken = input.PushSamples(buffer, nb_samples, 0);
  in_count_ += input.GetAvailableSamples() - before;
  const long reserve = kReserveFrames * engine_->getInputFrameSize();
  // Renders only while at least 128 engine input frames are held, so the engine never pulls from
  // an empty feeder mid-stream.
  while (input.GetAvailableSamples() >= reserve) {
    if (RenderOnce(1L << 30) <= 0) break;
  }
  return taken;
}


// The argument is read anew on each call: a tempo of 0.5 gives 2.0, and a non-positive tempo gives
// 1.
float CEffectSbsms::GetTimeRatio() {
  const float tempo = Args().GetFloat("sbsms_tempo", 1.0f);
  return tempo > 0.0f ? 1.0f / tempo : 1.0f;
}
