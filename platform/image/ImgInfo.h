#pragma once
// What a picture's header says: filled by IImgConvert::ReadInfo. The caller
// does not clear it; the reader always writes the ok byte first.
#include <cstddef>
#include <cstdint>

namespace tw::image {

struct ImgInfo {
  std::uint8_t ok;          // non-zero when the picture was read
  char reserved0[1024];
  char formatName[1024];    // UTF-8, NUL-terminated, normalised ("PNG", "BMP", "JPEG" ...)
  char reserved1[7];
  std::uint32_t width;      // as the picture is shown, after its orientation
  std::uint32_t height;
  char reserved2[16];
};

static_assert(offsetof(ImgInfo, formatName) == 1025);
static_assert(offsetof(ImgInfo, width) == 2056);
static_assert(offsetof(ImgInfo, height) == 2060);
static_assert(sizeof(ImgInfo) == 2080);

}  // namespace tw::image
