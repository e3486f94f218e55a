/*
 * Maps each effect type it has a case for to a new instance of the matching effect class. A type
 * without a case, the resampler included, gets null; the resampler is built in Exports instead.
 * The caller owns the returned effect.
 */
#include "audioeffect/effects/EffectFactory.h"

#include "audioeffect/effects/level/CEffectFadding.h"
#include "audioeffect/effects/level/CEffectRemoveMute.h"
#include "audioeffect/effects/level/CEffectReverse.h"
#include "audioeffect/effects/level/CEffectSpeed.h"
#include "audioeffect/effects/level/CEffectVolume.h"
#include "audioeffect/effects/mixing/CEffectMixer.h"
#include "audioeffect/effects/mixing/CEffectMixerMem.h"
#include "audioeffect/effects/separation/CEffectSpleeter.h"
#include "audioeffect/effects/tempo/CEffectSbsms.h"
#include "audioeffect/effects/tempo/CEffectSountouch.h"
#include "audioeffect/effects/webrtc/CEffectAgc.h"
#include "audioeffect/effects/webrtc/CEffectWebtrcNs.h"

namespace ae {

IAEEffect* NewEffect(AEEffectType type) {
  switch (type) {
    case AE_EFFECT_MIXER: return new CEffectMixer();
    case AE_EFFECT_REMOVE_MUTE: return new CEffectRemoveMute();
    case AE_EFFECT_FADDING: return new CEffectFadding();
    case AE_EFFECT_SPEED: return new CEffectSpeed();
    case AE_EFFECT_VOLUME: return new CEffectVolume();
    case AE_EFFECT_SBSMS: return new CEffectSbsms();
    case AE_EFFECT_SOUNTOUCH: return new CEffectSountouch();
    case AE_EFFECT_WEBTRC_NS: return new CEffectWebtrcNs();
    case AE_EFFECT_SPLEETER: return new CEffectSpleeter();
    case AE_EFFECT_REVERSE: return new CEffectReverse();
    case AE_EFFECT_MIXER_MEM: return new CEffectMixerMem();
    case AE_EFFECT_AGC: return new CEffectAgc();
    // Unknown values, and any type without a case, give null rather than a default effect.
    default: return nullptr;
  }
}

}  // namespace ae
