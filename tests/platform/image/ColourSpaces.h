#pragma once
// Colour spaces made at test time with lcms2 (no profile is shipped), and
// pictures whose pixels are given in them.
#include <Magick++.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twtest {

enum class Space { kSrgb, kAdobeRgb, kProPhoto };

// The space's ICC profile.
std::string IccProfile(Space space);

using Rgb8 = std::array<std::uint8_t, 3>;

// 8-bit colours taken from one space into another (relative colorimetric).
std::vector<Rgb8> Convert(Space from, Space to, const std::vector<Rgb8>& colours);

// Every mix of three levels a channel: 27 colours that each space holds.
std::vector<Rgb8> TestColours();

// One 16 x 16 patch a colour, nine a row; a JPEG block never spans two.
Magick::Image Patches(const std::vector<Rgb8>& colours);

// The colour in the middle of each patch, 8 bits a channel.
std::vector<Rgb8> PatchColours(const Magick::Image& image, std::size_t count);

// The largest difference of one channel between two lists of colours.
int LargestDifference(const std::vector<Rgb8>& a, const std::vector<Rgb8>& b);

}  // namespace twtest
