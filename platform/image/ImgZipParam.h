#pragma once
// Parameter block of one compression, laid out as the callers expect it:
// they fill it, copy it into the compressor and keep it alive until the
// compression returns.
#include <cstddef>
#include <cstdint>

namespace tw::image {

class IMonitorProgress;

struct ImgZipParam {
  char formatName[1024];        // "BMP" or "JPEG" for kind 2, empty for kind 1
  std::int32_t quality;         // -1: the library's default
  std::int32_t width;           // -1 keeps the source's
  std::int32_t height;          // -1 keeps the source's
  std::uint8_t reserved0;
  char reserved1[1024];
  void* reservedPtr;
  std::int32_t reserved2;
  std::uint8_t isBmp;           // 1 when formatName is "BMP"
  std::int32_t maxColors;       // upper bound of a PNG palette (256)
  std::int32_t bmpBitCount;     // BMP pixel depth without alpha (24)
  std::int32_t chromaSampling;  // JPEG chroma subsampling: 3 is 4:2:0
  std::uint32_t targetSize;     // bytes; 0 means no size goal
  IMonitorProgress* progress;   // not owned; may be null

  void Reset();
};

static_assert(offsetof(ImgZipParam, quality) == 1024);
static_assert(offsetof(ImgZipParam, width) == 1028);
static_assert(offsetof(ImgZipParam, height) == 1032);
static_assert(offsetof(ImgZipParam, reserved0) == 1036);
static_assert(offsetof(ImgZipParam, reserved1) == 1037);
static_assert(offsetof(ImgZipParam, reservedPtr) == 2064);
static_assert(offsetof(ImgZipParam, reserved2) == 2072);
static_assert(offsetof(ImgZipParam, isBmp) == 2076);
static_assert(offsetof(ImgZipParam, maxColors) == 2080);
static_assert(offsetof(ImgZipParam, bmpBitCount) == 2084);
static_assert(offsetof(ImgZipParam, chromaSampling) == 2088);
static_assert(offsetof(ImgZipParam, targetSize) == 2092);
static_assert(offsetof(ImgZipParam, progress) == 2096);
static_assert(sizeof(ImgZipParam) == 2104);

}  // namespace tw::image
