/*
 * Gives the effect record deep-copy behaviour. The copy constructor and assignment copy every
 * plain field and clone each audio-effect argument store. Assignment and the destructor first
 * release the stores this record owns, so no store is freed twice or lost.
 */
#include "app/engine/MCEffectParam.h"

namespace tw::engine {

// A new record starts with an empty audioEffects, so the clones are appended with nothing to
// release first.
MCEffectParam::MCEffectParam(const MCEffectParam& other) { CopyFields(other); }

MCEffectParam& MCEffectParam::operator=(const MCEffectParam& other) {
  // Without this guard, releasing first would free the very stores about to be cloned.
  if (this != &other) {
    ReleaseEffects();
    CopyFields(other);
  }
  return *this;
}

MCEffectParam::~MCEffectParam() { ReleaseEffects(); }

void MCEffectParam::ReleaseEffects() {
  // The vector is cleared after release so no freed pointer stays in it.
  for (auto& [type, arg] : audioEffects) RAE::__releaseArg(&arg);
  audioEffects.clear();
}

void MCEffectParam::CopyFields(const MCEffectParam& other) {
  speed = other.speed;
  contrast = other.contrast;
  brightness = other.brightness;
  saturation = other.saturation;
  colourRed = other.colourRed;
  colourGreen = other.colourGreen;
  colourBlue = other.colourBlue;
  mixFile = other.mixFile;
  subtitleFile = other.subtitleFile;
  mixStart = other.mixStart;
  mixEnd = other.mixEnd;
  volume = other.volume;
  mixVolume = other.mixVolume;
  rotation = other.rotation;
  noVideoCopy = other.noVideoCopy;
  cropWidth = other.cropWidth;
  cropHeight = other.cropHeight;
  cropX = other.cropX;
  cropY = other.cropY;
  keepAspect = other.keepAspect;
  reverse = other.reverse;
  gifPaletteSelect = other.gifPaletteSelect;
  paletteFile = other.paletteFile;
  extraSegment = other.extraSegment;
  audioEffects.reserve(other.audioEffects.size());
  for (const auto& [type, arg] : other.audioEffects) {
    // Every entry gets a fresh store. A null source argument leaves the clone empty instead of
    // null, so a copy never holds a null store.
    IAEArg* clone = RAE::__gnrArg();
    if (arg) clone->CopyFrom(arg);
    audioEffects.emplace_back(type, clone);
  }
}

}  // namespace tw::engine
