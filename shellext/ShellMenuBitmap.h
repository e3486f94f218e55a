#pragma once
// A small menu picture: 32-bit pixels in cairo's ARGB32 layout (premultiplied
// alpha, native-endian), rows top-down, stride = 4 * width.
#include <cstdint>
#include <vector>

struct ShellMenuBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
