// Builds the effects of types 2 to 13; the resampler (type 0) is the core's.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

namespace ae {

// A new effect of that type, or null for a type this factory does not build.
IAEEffect* NewEffect(AEEffectType type);

}  // namespace ae
