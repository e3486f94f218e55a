/*
 * Splits each block into runs of silent and loud frames. Silent runs wait in hold_; each loud run
 * first settles the hold, keeping or dropping it by length, then goes to output_. The hold carries
 * over between pushes, so a silent run split across blocks is judged as a whole.
 */
#include "audioeffect/effects/level/CEffectRemoveMute.h"

#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/SampleMath.h"

int CEffectRemoveMute::Reset() {
  hold_.Reset();
  return output_.Reset();
}

int CEffectRemoveMute::Enable(bool on) {
  if (on && !enabled_) {
    const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
    int result = ae::SetUpConverter(hold_, format, format);
    if (result >= 0) result = ae::SetUpConverter(output_, format, format);
    if (result < 0) return result;
    enabled_ = true;
    return 0;
  }
  if (on) return 0;
  // End of stream: a trailing silent run follows the same rule.
  SettleHold();
  hold_.Enable(false);
  output_.Enable(false);
  enabled_ = false;
  return 0;
}

void CEffectRemoveMute::SettleHold() {
  const int held = hold_.GetAvailableSamples();
  // At 48000 Hz the limit is 24 frames, so a held run of 23 is kept and one of 24 dropped. Below
  // 4000 Hz the limit is at most 1, so every run is dropped.
  const int limit = static_cast<int>(static_cast<float>(sample_rate_) * 0.0005f);
  if (held >= 1 && held < limit) {
    ae::MoveFrames(hold_, output_, {channels_, sample_rate_, sample_fmt_}, held);
  }
  hold_.Reset();
}

int CEffectRemoveMute::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return 0;
  if (!buffer || nb_samples <= 0) return 0;
  // Runs of equal kind travel in one piece.
  int start = 0;
  bool silent = ae::IsSilentFrame(buffer, sample_fmt_, channels_, 0);
  for (int i = 1; i <= nb_samples; ++i) {
    const bool next = i < nb_samples && ae::IsSilentFrame(buffer, sample_fmt_, channels_, i);
    if (i < nb_samples && next == silent) continue;
    if (silent) {
      hold_.PushSamplesAt(buffer, start, i - start, 0);
    } else {
      SettleHold();
      output_.PushSamplesAt(buffer, start, i - start, 0);
    }
    start = i;
    silent = next;
  }
  return nb_samples;
}

