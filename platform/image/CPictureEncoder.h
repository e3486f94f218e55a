#pragma once
// Encodes a prepared picture into memory as JPEG, lossless PNG or BMP with
// the library's fixed choices: no metadata, 4:2:0 JPEG with optimised tables,
// PNG at the strongest zlib setting, BMP uncompressed. (Palette PNGs are
// made by PalettePicture and PalettePng.) Throws std::bad_alloc when the
// memory for the bytes runs out, Magick::Exception on other failures.
#include <Magick++.h>

#include <string>

namespace tw::image {

class CPictureEncoder {
 public:
  // quality 1..100, or -1 for the library default (the source's own
  // estimate for a JPEG source, else 85).
  static std::string Jpeg(const Magick::Image& image, int quality);
  static std::string PngLossless(const Magick::Image& image);
  static std::string Bmp(const Magick::Image& image);

  // The palette size that a PNG quality asks for; 0 means lossless only.
  static int PaletteColorsForQuality(int quality, int maxColors);
};

}  // namespace tw::image
