/*
 * Uppercases the name, then looks it up in a small table of variants to find its family. A name
 * not in the table comes back uppercased as it is: "png32" gives "PNG", while "gif" gives "GIF".
 */
#include "platform/image/FormatName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace tw::image {

std::string NormaliseFormatName(const std::string& magick) {
  std::string name = magick;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kFamilies{{
      {"BMP2", "BMP"}, {"BMP3", "BMP"}, {"DIB", "BMP"},
      {"PNG8", "PNG"}, {"PNG24", "PNG"}, {"PNG32", "PNG"}, {"PNG48", "PNG"}, {"PNG64", "PNG"}, {"PNG00", "PNG"},
      {"JPG", "JPEG"}, {"PJPEG", "JPEG"}, {"JPE", "JPEG"},
      {"TIF", "TIFF"}, {"TIFF64", "TIFF"},
  }};
  for (const auto& [variant, family] : kFamilies) {
    if (name == variant) return std::string(family);
  }
  return name;
}

}  // namespace tw::image
