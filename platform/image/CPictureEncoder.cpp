#include "platform/image/CPictureEncoder.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace tw::image {
namespace {

// The coders' words for a write that did not take its bytes.
bool SaysWriteFailed(const char* text) {
  std::string upper(text != nullptr ? text : "");
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("WRITEBLOB FAILED") != std::string::npos || upper.find("WRITE ERROR") != std::string::npos;
}

std::string ToBytes(Magick::Image& image) {
  // Set last: Magick++ drops quiet() whenever it copies the picture on a
  // change, and without it a warning is thrown like an error.
  image.quiet(true);
  Magick::Blob blob;
  // The bytes go to memory, which the library grows as the coder writes: a
  // write that failed there found no room, whatever kind of error the coder
  // calls it, and a coder that does not check its writes leaves nothing.
  try {
    image.write(&blob);
  } catch (const Magick::Exception& e) {
    if (SaysWriteFailed(e.what())) throw std::bad_alloc();
    throw;
  }
  if (blob.length() == 0) throw std::bad_alloc();
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

void PngCommon(Magick::Image& image) {
  image.magick("PNG");
  image.quality(95);  // zlib level 9 with adaptive filtering
  image.defineValue("png", "exclude-chunks", "date,time");
}

}  // namespace

std::string CPictureEncoder::Jpeg(const Magick::Image& source, int quality) {
  Magick::Image image(source);
  image.magick("JPEG");
  if (quality > 0) image.quality(static_cast<std::size_t>(std::min(quality, 100)));
  else if (image.quality() == 0) image.quality(85);
  // Colour differences are halved both ways; CMYK channels each carry
  // detail (black holds the text), so none is.
  const bool cmyk = image.colorSpace() == MagickCore::CMYKColorspace;
  MagickCore::CloneString(&image.imageInfo()->sampling_factor, cmyk ? "1x1,1x1,1x1,1x1" : "2x2,1x1,1x1");
  image.interlaceType(MagickCore::NoInterlace);
  image.defineValue("jpeg", "optimize-coding", "true");
  return ToBytes(image);
}

std::string CPictureEncoder::PngLossless(const Magick::Image& source) {
  Magick::Image image(source);
  PngCommon(image);
  return ToBytes(image);
}

std::string CPictureEncoder::Bmp(const Magick::Image& source) {
  Magick::Image image(source);
  // Version 3 headers are what every reader knows; alpha needs the newer one.
  image.magick(image.matte() ? "BMP" : "BMP3");
  image.compressType(MagickCore::NoCompression);
  return ToBytes(image);
}

int CPictureEncoder::PaletteColorsForQuality(int quality, int maxColors) {
  if (quality < 0) return 0;
  const int top = std::clamp(maxColors, 16, 256);
  const int q = std::min(quality, 50);
  return 16 + (top - 16) * q / 50;
}

}  // namespace tw::image
