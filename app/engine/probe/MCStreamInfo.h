// What the probe reports of each audio, video and subtitle stream.
#pragma once

#include <cstdint>
#include <map>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

namespace tw::engine {

struct MCAudioStreamInfo {
  double duration = 0;  // seconds
  int32_t sampleRate = 0;
  int32_t bitsPerRawSample = 0;
  int32_t channels = 0;
  double bitRate = 0;  // kbit/s
  int32_t codecId = 0;
  AVRational timeBase{0, 0};
  int32_t streamIndex = -1;
  std::string codecName;
  std::map<std::string, std::string> streamTags;
};

struct MCVideoStreamInfo {
  std::wstring codecName;
  std::wstring resolution;  // "1920x1080"
  int64_t frameCount = 0;
  AVRational frameRate{0, 1};
  int32_t width = 0;
  int32_t height = 0;
  double duration = 0;  // seconds
  int64_t bitRate = 0;  // kbit/s
  AVRational sampleAspect{0, 1};
  std::map<std::string, std::string> streamTags;  // plus "rotate" when rotated
  AVRational timeBase{0, 0};
  int32_t codecId = 0;
  int32_t streamIndex = -1;
};

struct MCSubtitleStreamInfo {
  std::string codecName;
  int32_t codecId = 0;
  int32_t streamIndex = -1;
  std::map<std::string, std::string> streamTags;
};

}  // namespace tw::engine
