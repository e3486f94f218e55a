#pragma once
// The optimiser's options for one GIF: pure functions of the settings and
// of what is known about the source, so tests check them as strings.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::modules::imagegif {

// (side × ratio) / 100, at least 1.
int GifTargetSide(int side, int ratio);

// The colour count for "--colors", or 0 for none. `sizeBits` is the low
// three bits of the screen descriptor's packed byte (7 when unreadable).
int GifColorCount(int level, int sizeBits);

// Whether "-U" (unoptimise) is given: only while the unpacked frames stay
// below 1 GiB; an unknown frame count (0) counts as small.
bool GifUnoptimise(int width, int height, std::int64_t frameCount);

// The low three bits of the byte at offset 10 (the packed field of the
// logical screen descriptor), or 7 when it cannot be read. Never blocks on a
// FIFO or device.
int ReadGifColorSizeBits(const std::wstring& path);

// Whether the path names a regular file (links followed); a FIFO or device
// would block the optimiser.
bool IsRegularGifSource(const std::wstring& path);

// A path for the command line: one that starts with "-" is given as "./-..."
// so it never reads as an option.
std::string GifPathArgument(const std::string& path);

struct GifArgsInput {
  std::string input;   // narrow paths
  std::string output;
  int targetWidth = 1;
  int targetHeight = 1;
  int colors = 0;       // 0: no colour option
  bool unoptimise = true;
};

// "gifsicle", ["-U"], "--resize", "WxH", input, ["--colors=N"], "-O3", "-o", output.
std::vector<std::string> BuildGifArgs(const GifArgsInput& in);

}  // namespace tw::modules::imagegif
