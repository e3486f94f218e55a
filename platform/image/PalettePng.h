#pragma once
// Writes a palette picture as a PNG in memory: the fewest bits a pixel its
// palette needs, the translucent entries first so the transparency chunk
// stays short, no filter (the one that suits indices) and zlib's strongest
// level. No metadata.
#include <string>

#include "platform/image/PalettePicture.h"

namespace tw::image {

// Empty when stopped; throws std::runtime_error when the writer fails.
std::string EncodePalettePng(const PalettePicture& picture, const PaletteProgress& progress);

}  // namespace tw::image
