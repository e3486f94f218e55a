#include "platform/image/SrgbPixels.h"

#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/base/DebugOutput.h"

namespace tw::image {
namespace {

// PNG stores the encoding exponent; sRGB's is 1 / 2.2 (gAMA 45455).
constexpr double kSrgbGamma = 1.0 / 2.2;
constexpr double kGammaTolerance = 0.01;
// An sRGB profile maps its colours onto themselves within rounding.
constexpr int kSameColourLevels = 2;

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// lcms2's own sRGB, written out once as an ICC profile for the library.
const std::string& SrgbIcc() {
  static const std::string icc = [] {
    const Profile srgb(cmsCreate_sRGBProfile());
    cmsUInt32Number size = 0;
    if (!srgb || !cmsSaveProfileToMem(srgb.get(), nullptr, &size)) return std::string();
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(srgb.get(), bytes.data(), &size)) return std::string();
    return bytes;
  }();
  return icc;
}

std::string IccOf(const Magick::Image& image) {
  const Magick::Blob blob = image.iccColorProfile();
  return blob.length() > 0 ? std::string(static_cast<const char*>(blob.data()), blob.length()) : std::string();
}

// True when the profile describes sRGB: its colours land on themselves
// within rounding.
bool IsSrgb(cmsHPROFILE source) {
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return false;
  const cmsColorSpaceSignature space = cmsGetColorSpace(source);
  if (space != cmsSigRgbData && space != cmsSigGrayData) return false;
  const bool gray = space == cmsSigGrayData;
  const Transform transform(cmsCreateTransform(source, gray ? TYPE_GRAY_8 : TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                               INTENT_RELATIVE_COLORIMETRIC, 0));
  if (!transform) return false;
  // A coarse grid through the cube (or the grey ramp) is enough to tell
  // sRGB from a wider space or another curve.
  constexpr std::array<std::uint8_t, 5> kLevels{0, 64, 128, 192, 255};
  std::vector<std::array<std::uint8_t, 3>> samples;
  for (std::uint8_t r : kLevels) {
    if (gray) {
      samples.push_back({r, r, r});
      continue;
    }
    for (std::uint8_t g : kLevels)
      for (std::uint8_t b : kLevels) samples.push_back({r, g, b});
  }
  for (const auto& sample : samples) {
    std::array<std::uint8_t, 3> out{};
    cmsDoTransform(transform.get(), sample.data(), out.data(), 1);
    for (std::size_t i = 0; i < out.size(); ++i)
      if (std::abs(out[i] - sample[i]) > kSameColourLevels) return false;
  }
  return true;
}

}  // namespace

void ConvertToSrgb(Magick::Image& image) {
  const std::string icc = IccOf(image);
  if (!icc.empty()) {
    const Profile source(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!source || SrgbIcc().empty()) {
      tw::OutputDebugText("picture profile unreadable, pixels kept as they are\n");
      return;
    }
    if (IsSrgb(source.get())) return;
    try {
      image.profile("ICC", Magick::Blob(SrgbIcc().data(), SrgbIcc().size()));
    } catch (const Magick::Exception& e) {
      // A profile that does not fit the pixels (an RGB one on CMYK data).
      tw::OutputDebugText(std::string("picture profile not applied: ") + e.what() + "\n");
    }
    return;
  }
  // Only PNG carries a gamma of its own; other coders report sRGB's.
  const double gamma = image.gamma();
  if (image.magick() != "PNG" || gamma <= 0 || std::abs(gamma - kSrgbGamma) <= kGammaTolerance) return;
  // The stored levels are linear light to the power `gamma`; sRGB viewers
  // take them as that light to the power 1 / 2.2.
  image.gamma(gamma / kSrgbGamma);
}

}  // namespace tw::image
