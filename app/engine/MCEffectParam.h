// The picture and sound changes of one conversion. Extra audio effects own
// their argument stores, which are cloned through the audio-effect library
// when the record is copied.
#pragma once

#include "app/engine/MCFilterSegment.h"
#include "audioeffect/include/twAudioEffect.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tw::engine {

class MCEffectParam {
public:
  MCEffectParam() = default;
  MCEffectParam(const MCEffectParam& other);
  MCEffectParam& operator=(const MCEffectParam& other);
  ~MCEffectParam();

  double speed = 1.0;
  double contrast = 1.0;
  double brightness = 0.0;
  double saturation = 1.0;
  double colourRed = 0.0;
  double colourGreen = 0.0;
  double colourBlue = 0.0;
  std::string mixFile;       // UTF-8
  std::string subtitleFile;  // UTF-8
  int64_t mixStart = 0;
  int64_t mixEnd = std::numeric_limits<int64_t>::max();
  double volume = 1.0;
  double mixVolume = 1.0;
  int32_t rotation = 0;
  bool noVideoCopy = false;
  int32_t cropWidth = -1;
  int32_t cropHeight = -1;
  int32_t cropX = -1;
  int32_t cropY = -1;
  bool keepAspect = true;
  bool reverse = false;
  bool gifPaletteSelect = true;
  std::string paletteFile;  // UTF-8
  MCFilterSegment extraSegment;
  // Each store is owned by this record.
  std::vector<std::pair<AEEffectType, IAEArg*>> audioEffects;

private:
  void ReleaseEffects();
  void CopyFields(const MCEffectParam& other);
};

}  // namespace tw::engine
