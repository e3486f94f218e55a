#pragma once
// ImageMagick names some formats by their variant ("BMP3", "PNG32"); callers
// compare the plain names exactly, so variants fold into their family.
#include <string>

namespace tw::image {

std::string NormaliseFormatName(const std::string& magick);

}  // namespace tw::image
