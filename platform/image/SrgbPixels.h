#pragma once
// The compressor strips every profile and PNG colour chunk, and a picture
// without them is shown as sRGB. Pixels meant for another space (an Adobe
// RGB, ProPhoto, Display P3 or CMYK profile, or a PNG gamma other than
// sRGB's) are converted to sRGB first, so the output looks like its source.
// Pictures already in sRGB, or without a word on their space, are left as
// they are.
#include <Magick++.h>

namespace tw::image {

// Converts the pixels to sRGB where the picture says they are in another
// space. A profile the library cannot use leaves the pixels as they are,
// noted in the debug log, as a picture without a profile would be.
void ConvertToSrgb(Magick::Image& image);

}  // namespace tw::image
