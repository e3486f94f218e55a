#pragma once
// A picture as palette entries and one index a pixel, chosen from its 8-bit
// RGBA pixels by libimagequant's quantizer. Nothing in it is sized by the
// colour space, so the cost follows the picture's size.
#include <Magick++.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tw::image {

// Four bytes a pixel, red, green, blue and alpha (255 opaque), rows top down.
struct RgbaPixels {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> bytes;
};

struct PalettePicture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::array<std::uint8_t, 4>> palette;  // RGBA, at most 256 entries
  std::vector<std::uint8_t> indices;                 // width * height, rows top down
};

// Told the fraction done (0..1) of a step; false asks it to stop.
using PaletteProgress = std::function<bool(double fraction)>;

// Throws Magick::Exception when the library cannot hand the pixels over.
RgbaPixels ExportRgba(const Magick::Image& image);

// At most `colors` (2..256) entries chosen by the quantizer; with `dither`
// the pixels are error-diffused against banding. Null when stopped; throws
// std::runtime_error when the quantizer fails.
std::optional<PalettePicture> QuantizePalette(const RgbaPixels& pixels, int colors, bool dither,
                                              const PaletteProgress& progress);

}  // namespace tw::image
