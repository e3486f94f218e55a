// Reads back what a conversion wrote, through FFmpeg, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

struct Stream {
  std::string type;   // "video", "audio", "subtitle"
  std::string codec;  // FFmpeg codec name
  int width = 0;
  int height = 0;
  int sampleRate = 0;
  int channels = 0;
  int64_t frames = 0;   // packets counted by reading the file
  double firstTime = 0;  // seconds
  double lastTime = 0;   // seconds, end of the last packet
};

struct Output {
  bool ok = false;
  std::string format;
  double duration = 0;  // seconds
  std::vector<Stream> streams;
  const Stream* Find(const std::string& type) const;
};

Output Read(const std::string& path);
bool Exists(const std::string& path);
int64_t Size(const std::string& path);

// Decodes the first video frame at or after `seconds` and returns the
// average luma of the rectangle (x, y, w, h), or -1.
double LumaAt(const std::string& path, double seconds, int x, int y, int w, int h);
// Peak absolute sample of the decoded audio, 0..1, over [from, to) seconds.
double AudioPeak(const std::string& path, double from, double to);

}  // namespace probe
