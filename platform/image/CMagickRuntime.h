#pragma once
// One-time start of ImageMagick for the whole process, with a security policy
// that keeps it to decoding and encoding pictures in memory: no external
// programs, no coders that read other files or run scripts, and file access
// only inside its own temporary folder.
#include <string>

namespace tw::image {

class CMagickRuntime {
 public:
  // The first call decides; later calls return its result.
  static int Init(const std::string& programPath, const std::string& cacheDir);
  static bool IsReady();
  // The policy text for a temporary folder (an absolute path without quotes).
  static std::string BuildPolicy(const std::string& cacheDir);
};

}  // namespace tw::image
