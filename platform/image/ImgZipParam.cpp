/*
 * Reset zeroes every byte, then restores the documented defaults: -1 quality and size, 256
 * colours, 24-bit BMP, 4:2:0.
 */
#include "platform/image/ImgZipParam.h"

#include <cstring>

namespace tw::image {

void ImgZipParam::Reset() {
  std::memset(this, 0, sizeof(*this));
  quality = -1;
  width = -1;
  height = -1;
  maxColors = 256;
  bmpBitCount = 24;
  chromaSampling = 3;
  reservedPtr = nullptr;
  progress = nullptr;
}

}  // namespace tw::image
