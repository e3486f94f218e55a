// Whether an audio effect can do its work on this machine. Vocal separation
// needs libtensorflow and a model that loads; without them the effects
// library passes the audio through unchanged, so a page offers the option
// only where this says yes.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

namespace tw::engine {

// `arg` holds the effect's arguments (the model's folder), or null.
bool AudioEffectAvailable(AEEffectType type, const IAEArg* arg);

}  // namespace tw::engine
