#pragma once
// One-time start of ImageMagick for the whole process, with a security policy
// that keeps it to decoding and encoding pictures in memory: no external
// programs, no coders that read other files or run scripts, and file access
// only inside its own temporary folder. Its own ceilings on picture size and
// on the memory and disk the pictures may take hold whatever the system's
// policy allows: its resource policy is read ahead of the system's, whose
// ceilings (meant for one command-line picture) would leave a picture inside
// the size limits no room, let alone several at once.
#include <cstdint>
#include <string>

namespace tw::image {

class CMagickRuntime {
 public:
  static constexpr std::uint64_t kMaxSide = 16384;                 // pixels a side
  static constexpr std::uint64_t kMaxArea = 128ull << 20;          // pixels in all
  // Bytes of pixels that the pictures in work may hold in memory together
  // (PixelBudget admits pictures by it); what a picture needs beyond it, when
  // it alone is larger, goes to the disk cache in the temporary folder.
  static constexpr std::uint64_t kMemoryBudget = 1536ull << 20;
  static constexpr std::uint64_t kMaxMemory = kMemoryBudget;       // bytes of pixel cache in memory
  static constexpr std::uint64_t kMaxMap = 512ull << 20;           // bytes of pixel cache mapped
  static constexpr std::uint64_t kMaxDisk = 6ull << 30;            // bytes of pixel cache on disk
  static constexpr std::uint64_t kMaxFrames = 4096;

  // Whether a picture of this size may be decoded.
  static bool WithinLimits(std::uint64_t width, std::uint64_t height) {
    return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxArea;
  }

  // Puts the resource policy's folder below cacheDir first on the library's
  // configuration search for the rest of the process. It changes the
  // environment, so the program calls it before any other thread starts;
  // Init then writes the policy there. Without it the system's ceilings hold.
  static void SearchOwnPolicyFirst(const std::string& cacheDir);
  // The first call decides; later calls return its result.
  static int Init(const std::string& programPath, const std::string& cacheDir);
  static bool IsReady();
  // The policy text for a temporary folder (an absolute path without quotes).
  static std::string BuildPolicy(const std::string& cacheDir);
  // The resource part, read before the system's policy.
  static std::string BuildResourcePolicy(const std::string& cacheDir);
};

}  // namespace tw::image
