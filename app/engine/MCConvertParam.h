// The complete description of one conversion. A value at its default means
// "as the source" or "feature off".
#pragma once

#include "app/engine/MCEffectParam.h"
#include "app/engine/probe/MCMediaTags.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tw::engine {

struct MCTimeRange {
  int64_t start = 0;  // microseconds
  int64_t end = 0;
};

struct MCConvertParam {
  std::string container;  // FFmpeg short name; empty = from the output name
  bool useHardware = true;
  bool keepVideo = true;
  bool keepAudio = true;
  bool keepSubtitles = true;
  bool burnSubtitles = false;
  bool allowStreamCopy = true;
  int64_t videoBitRate = 0;  // bit/s
  int32_t quality = 2;       // 1 crf 17, 2 crf 23, other > 0 crf 29, <= 0 none
  int32_t width = -1;
  int32_t height = -1;
  int32_t flacLevel = -1;
  int32_t vorbisQuality = 0;
  double audioBitRate = -1.0;  // kbit/s
  int32_t sampleRate = -1;
  int32_t channels = -1;
  double frameRateFactor = 1.0;
  std::vector<int64_t> mergeGaps;  // microseconds
  std::vector<MCTimeRange> timeRanges;
  MCMediaTags tags;
  MCEffectParam effects;
  int32_t progressInterval = 1;
  bool strictCopyWrite = true;
  bool correctTimestamps = true;
  // By FFmpeg media type: video, audio, data, subtitle, attachment.
  std::array<int32_t, 5> codecIds{0, 0, 0, 0, 0};
  std::array<int32_t, 5> streamIndexes{-1, -1, -1, -1, -1};
  std::map<std::string, std::string> videoOptions;
  std::map<std::string, std::string> audioOptions;
  int32_t frameRateNum = 0;
  int32_t frameRateDen = 1;
  bool fillAudioGaps = false;
};

// The crf text for a quality level, empty for none.
const char* QualityCrf(int32_t quality);

}  // namespace tw::engine
