/*
 * Builds RGB ICC profiles with lcms2 at run time and converts 8-bit colours between them. It also
 * lays colours out as square patches in a Magick image, reads each patch's centre back and
 * measures the largest channel difference. Open is shared by IccProfile and Convert, and each
 * caller closes what it opens. Patches and PatchColours share one grid layout, so both depend on
 * the same two constants.
 */
#include "tests/platform/image/ColourSpaces.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace twtest {
namespace {

// The grid is shared by Patches and PatchColours; changing either value moves both the drawing and
// the read-back points.
constexpr std::size_t kPatch = 16;
constexpr std::size_t kPatchesPerRow = 9;

// Returns a profile handle that the caller must close. Every space other than sRGB and Adobe RGB
// takes the second set of white point, primaries and curve.
cmsHPROFILE Open(Space space) {
  if (space == Space::kSrgb) return cmsCreate_sRGBProfile();
  const bool adobe = space == Space::kAdobeRgb;
  const cmsCIExyY white = adobe ? cmsCIExyY{0.3127, 0.3290, 1.0} : cmsCIExyY{0.3457, 0.3585, 1.0};
  const cmsCIExyYTRIPLE primaries = adobe ? cmsCIExyYTRIPLE{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}
                                          : cmsCIExyYTRIPLE{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0},
                                                            {0.0366, 0.0001, 1.0}};
  // One power curve (exponent 563/256, about 2.2, for Adobe, 1.8 otherwise) fills all three
  // channels, so it is freed once.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, adobe ? 563.0 / 256.0 : 1.8);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

}  // namespace

// Calls cmsSaveProfileToMem twice: first with no buffer to learn the size, then to fill the bytes.
// A missing profile or a failed save throws.
std::string IccProfile(Space space) {
  cmsHPROFILE profile = Open(space);
  cmsUInt32Number size = 0;
  std::string bytes;
  if (profile != nullptr && cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  if (profile != nullptr) cmsCloseProfile(profile);
  if (bytes.empty()) throw std::runtime_error("lcms2 cannot write the profile");
  return bytes;
}

std::vector<Rgb8> Convert(Space from, Space to, const std::vector<Rgb8>& colours) {
  cmsHPROFILE source = Open(from);
  cmsHPROFILE target = Open(to);
  cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  // Both profiles are closed before the null check, so they are released whether or not the
  // transform was made.
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  if (transform == nullptr) throw std::runtime_error("lcms2 cannot convert");
  std::vector<Rgb8> out(colours.size());
  cmsDoTransform(transform, colours.data(), out.data(), static_cast<cmsUInt32Number>(colours.size()));
  cmsDeleteTransform(transform);
  return out;
}

// Blue varies fastest, so colour 0 is {30,30,30} and colour 1 is {30,30,128}.
std::vector<Rgb8> TestColours() {
  std::vector<Rgb8> colours;
  for (std::uint8_t r : {30, 128, 225})
    for (std::uint8_t g : {30, 128, 225})
      for (std::uint8_t b : {30, 128, 225}) colours.push_back({r, g, b});
  return colours;
}

Magick::Image Patches(const std::vector<Rgb8>& colours) {
  // Rows are rounded up: 27 colours give 3 rows and a 144 x 48 image. Patches with no colour stay
  // white.
  const std::size_t rows = (colours.size() + kPatchesPerRow - 1) / kPatchesPerRow;
  const std::size_t width = kPatchesPerRow * kPatch, height = rows * kPatch;
  std::vector<std::uint8_t> rgb(width * height * 3, 255);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // For colour 10, left = 1*16 = 16 and top = 1*16 = 16.
    const std::size_t left = i % kPatchesPerRow * kPatch, top = i / kPatchesPerRow * kPatch;
    for (std::size_t y = top; y < top + kPatch; ++y)
      for (std::size_t x = left; x < left + kPatch; ++x)
        std::copy(colours[i].begin(), colours[i].end(), rgb.begin() + static_cast<std::ptrdiff_t>((y * width + x) * 3));
  }
  return Magick::Image(width, height, "RGB", MagickCore::CharPixel, rgb.data());
}

std::vector<Rgb8> PatchColours(const Magick::Image& image, std::size_t count) {
  // Exported rather than asked pixel by pixel, which a palette picture
  // answers from a stale cache.
  Magick::Image copy(image);
  // Each read takes one pixel at the patch centre; for colour 10 that is (24, 24).
  std::vector<Rgb8> colours(count);
  for (std::size_t i = 0; i < count; ++i)
    copy.write(static_cast<ssize_t>(i % kPatchesPerRow * kPatch + kPatch / 2),
                static_cast<ssize_t>(i / kPatchesPerRow * kPatch + kPatch / 2), 1, 1, "RGB", MagickCore::CharPixel,
                colours[i].data());
  return colours;
}

int LargestDifference(const std::vector<Rgb8>& a, const std::vector<Rgb8>& b) {
  // Lists of different length start at 255, and only their common prefix is compared. Two empty
  // lists give 0.
  int largest = a.size() == b.size() ? 0 : 255;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (std::size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[i][c] - b[i][c]));
  return largest;
}

}  // namespace twtest
