/*
 * Holds every pushed frame in collect_ and produces no output until Enable(false). That call pulls
 * the whole stream into one scratch buffer, reverses it and pushes it to output_ before closing
 * both converters.
 */
#include "audioeffect/effects/level/CEffectReverse.h"

#include "audioeffect/effects/EffectFormat.h"
#include "audioeffect/effects/SampleMath.h"

#include <algorithm>

int CEffectReverse::Reset() {
  collect_.Reset();
  return output_.Reset();
}

int CEffectReverse::Enable(bool on) {
  if (on == enabled_) return 0;
  const ae::AudioFormat format{channels_, sample_rate_, sample_fmt_};
  if (on) {
    int result = ae::SetUpConverter(collect_, format, format);
    if (result >= 0) result = ae::SetUpConverter(output_, format, format);
    if (result < 0) return result;
    enabled_ = true;
    return 0;
  }
  enabled_ = false;
  int result = 0;
  const int total = collect_.GetAvailableSamples();
  if (total > 0) {
    ae::BufferPtr all = ae::NewScratch(format, total);
    if (all && collect_.PullSamples(all.get(), total) == total) {
      ae::ReverseFrames(all.get(), sample_fmt_, channels_, total);
      // Frames are pushed in pieces of one second. If the scratch buffer or the full pull fails,
      // the collected audio is discarded and -1 returned.
      const int piece = std::max(1, sample_rate_);
      for (int at = 0; at < total; at += piece) {
        output_.PushSamplesAt(all.get(), at, std::min(piece, total - at), 0);
      }
    } else {
      result = -1;
    }
    collect_.Reset();
  }
  collect_.Enable(false);
  output_.Enable(false);
  return result;
}

int CEffectReverse::PushSamples(AESmplBuf buffer, int nb_samples, int) {
  if (!enabled_) return 0;
  return collect_.PushSamples(buffer, nb_samples, 0);
}

