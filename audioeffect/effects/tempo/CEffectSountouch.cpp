/*
 * Changes tempo or pitch through SoundTouch on interleaved float frames. `input_` converts pushed
 * audio into the work format. `PushSamples` moves everything held into SoundTouch and `Drain`
 * pulls whatever it has ready into `output_`, which converts back. `Enable(false)` flushes
 * SoundTouch and drains the tail before disabling both converters.
 */
#include "audioeffect/effects/tempo/CEffectSountouch.h"

#include "audioeffect/effects/EffectFormat.h"

#include <SoundTouch.h>

#include <algorithm>

namespace {

// SoundTouch takes up to 16 interleaved channels; the stream keeps its own
// layout, so no channel mixing happens on the way. Wider streams go stereo.
int WorkChannels(int channels) { return channels >= 1 && channels <= 16 ? channels : 2; }

}  // namespace

CEffectSountouch::CEffectSountouch() : touch_(std::make_unique<soundtouch::SoundTouch>()) {}
CEffectSountouch::~CEffectSountouch() = default;

int CEffectSountouch::Reset() {
  touch_->clear();
  input_.Reset();
  return output_.Reset();
}

int CEffectSountouch::Enable(bool on) {
  // Enabling again while enabled keeps the current SoundTouch and its state.
  if (on && enabled_) return 0;
  if (!on) {
    if (enabled_) {
      touch_->flush();
      // The tail is drained in pieces of one second, with at least one frame per piece.
      Drain(std::max(1, sample_rate_));
      input_.Enable(false);
      output_.Enable(false);
    }
    enabled_ = false;
    return 0;
  }
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  const ae::AudioFormat work{WorkChannels(channels_), sample_rate_, AE_SMPL_FMT_FLT};
  int result = ae::SetUpConverter(input_, format, work);
  if (result >= 0) result = ae::SetUpConverter(output_, work, format);
  if (result < 0) return result;
  // A new instance each time, so no settings or buffered audio carry over from an earlier enable.
  touch_ = std::make_unique<soundtouch::SoundTouch>();
  touch_->setSampleRate(static_cast<unsigned>(sample_rate_));
  touch_->setChannels(static_cast<unsigned>(work.channels));
  const float tempo = Args().GetFloat("st_tempo", -1.0f);
  const float pitch = Args().GetFloat("st_pitch", -1.0f);
  // Tempo wins when both are set; pitch applies only when the tempo is not positive. Both default
  // to -1, which leaves SoundTouch at its own defaults.
  if (tempo > 0.0f) {
    touch_->setTempo(tempo);
  } else if (pitch > 0.0f) {
    touch_->setPitch(pitch);
  }
  touch_->setSetting(SETTING_USE_QUICKSEEK, 0);
  touch_->setSetting(SETTING_USE_AA_FILTER, 1);
  enabled_ = true;
  return 0;
}

void CEffectSountouch::Drain(int piece) {
  ae::BufferPtr buffer = ae::NewScratch({WorkChannels(channels_), sample_rate_, AE_SMPL_FMT_FLT}, piece);
  if (!buffer) return;
  auto* samples = reinterpret_cast<float*>(buffer[0]);
  for (;;) {
    // Loops until SoundTouch has nothing ready, at most `piece` frames per pass.
    const unsigned got = touch_->receiveSamples(samples, static_cast<unsigned>(piece));
    if (got == 0) break;
    output_.PushSamples(buffer.get(), static_cast<int>(got), 0);
  }
}

int CEffectSountouch::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_ || !buffer || nb_samples <= 0) return 0;
  const int taken = input_.PushSamples(buffer, nb_samples, 0);
  const int held = input_.GetAvailableSamples();
  if (held > 0) {
    ae::BufferPtr work = ae::NewScratch({WorkChannels(channels_), sample_rate_, AE_SMPL_FMT_FLT}, held);
    // Frames go to SoundTouch only when the scratch buffer exists and every held frame was pulled.
    if (work && input_.PullSamples(work.get(), held) == held) {
      touch_->putSamples(reinterpret_cast<const float*>(work[0]), static_cast<unsigned>(held));
      Drain(held);
    }
  }
  return taken;
}


float CEffectSountouch::GetTimeRatio() {
  // The default here is 1.0, so a missing `st_tempo` gives a ratio of 1; a tempo of 1.25 gives
  // 0.8.
  const float tempo = Args().GetFloat("st_tempo", 1.0f);
  return tempo > 0.0f ? 1.0f / tempo : 1.0f;
}
