/*
 * Probes the Spleeter effect by creating one, setting it to 44.1 kHz stereo float with the given
 * arguments, and trying Enable. Every other effect type counts as available without a probe.
 */
#include "app/engine/AudioEffectAvailability.h"

namespace tw::engine {

bool AudioEffectAvailable(AEEffectType type, const IAEArg* arg) {
  if (type != AE_EFFECT_SPLEETER) return true;
  IAEEffect* effect = RAE::__gnrEffect(type);
  if (!effect) return false;
  if (arg && effect->GetArg()) effect->GetArg()->CopyFrom(arg);
  effect->SetInChannels(2, 0);
  effect->SetInSampleRate(44100, 0);
  effect->SetInSampleFmt(AE_SMPL_FMT_FLT, 0);
  // Enable returning 0 means it worked; the effect is switched off and released either way.
  const bool works = effect->Enable(true) == 0;
  effect->Enable(false);
  RAE::__releaseEffect(&effect);
  return works;
}

}  // namespace tw::engine
