// What the ffprobe program says about a file, for the video page's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace videoprobe {

struct Stream {
  std::string type;  // "video", "audio", "subtitle"
  std::string codec;
  int width = 0;
  int height = 0;
  int rotation = 0;  // degrees of the display matrix, 0 when none
  std::int64_t bitRate = 0;
};

struct Facts {
  bool ok = false;
  std::string format;
  double duration = 0;
  std::vector<Stream> streams;
  const Stream* Find(const std::string& type) const;
  int Count(const std::string& type) const;
};

Facts Read(const std::string& path);
// Whether the file's bytes hold `needle` (an encoder's signature).
bool Contains(const std::string& path, const std::string& needle);

}  // namespace videoprobe
