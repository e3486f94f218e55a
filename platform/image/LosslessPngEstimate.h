#pragma once
// What a full-colour lossless PNG of a picture would weigh, from its pixels:
// bands of rows spread over the picture are filtered as a PNG writer
// filters them and deflated, and the result is scaled to every row. It costs
// a fraction of the real encoding, so the palette step can tell whether the
// lossless one is worth running (a smooth gradient is; a photograph is not).
#include <cstddef>

#include "platform/image/PalettePicture.h"

namespace tw::image {

// Bytes of the estimated PNG; `alpha` says whether it would keep the alpha
// channel. Throws std::runtime_error when zlib fails.
std::size_t EstimateLosslessPng(const RgbaPixels& pixels, bool alpha);

}  // namespace tw::image
