#include "platform/image/SrgbPixels.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/image/ColourSpaces.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
using twtest::Rgb8;
using twtest::Space;

namespace {

// The picture as a decoder hands it over after writing it in a format.
Magick::Image Reread(Magick::Image image, const char* magick) {
  image.magick(magick);
  image.quality(100);
  Magick::Blob blob;
  image.write(&blob);
  Magick::Image read;
  read.read(blob);
  return read;
}

// The test colours in a space, with its profile.
Magick::Image Tagged(Space space, const char* magick) {
  Magick::Image image = twtest::Patches(twtest::Convert(Space::kSrgb, space, twtest::TestColours()));
  const std::string icc = twtest::IccProfile(space);
  image.profile("ICC", Magick::Blob(icc.data(), icc.size()));
  return Reread(image, magick);
}

// Pictures in a wider space come out as the sRGB colours their pixels,
// read through their profile, stand for.
TEST(SrgbPixelsTest, WideSpacesAreConvertedToTheColoursTheyMean) {
  twtest::TempFolder ready;
  const struct {
    Space space;
    const char* magick;
  } cases[] = {{Space::kAdobeRgb, "PNG"}, {Space::kProPhoto, "PNG"}, {Space::kAdobeRgb, "JPEG"}, {Space::kProPhoto, "JPEG"}};
  const std::size_t count = twtest::TestColours().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magick);
    Magick::Image image = Tagged(c.space, c.magick);
    ASSERT_GT(image.iccColorProfile().length(), 0u);
    const std::vector<Rgb8> stored = twtest::PatchColours(image, count);
    const std::vector<Rgb8> want = twtest::Convert(c.space, Space::kSrgb, stored);
    // Read as sRGB, the saturated patches are far off.
    ASSERT_GT(twtest::LargestDifference(stored, want), 15);
    ConvertToSrgb(image);
    EXPECT_LE(twtest::LargestDifference(twtest::PatchColours(image, count), want), 1);
  }
}

TEST(SrgbPixelsTest, SrgbPicturesAndUnusableProfilesKeepTheirPixels) {
  twtest::TempFolder ready;
  Magick::Image tagged = Tagged(Space::kSrgb, "PNG");
  ASSERT_GT(tagged.iccColorProfile().length(), 0u);
  Magick::Image untagged = Reread(twtest::Patches(twtest::TestColours()), "PNG");
  Magick::Image broken = untagged;
  broken.modifyImage();  // its own copy, not the untagged one
  const std::string junk(200, 'x');
  MagickCore::StringInfo* bytes = MagickCore::BlobToStringInfo(junk.data(), junk.size());
  MagickCore::SetImageProfile(broken.image(), "icc", bytes);
  MagickCore::DestroyStringInfo(bytes);
  ASSERT_GT(broken.iccColorProfile().length(), 0u);
  for (Magick::Image* image : {&tagged, &untagged, &broken}) {
    const Magick::Image before = *image;
    ConvertToSrgb(*image);
    EXPECT_TRUE(image->compare(before));
  }
}

// A PNG gamma of 1 / 1.8 stores darker levels than sRGB's for the same
// light: a gamma-aware viewer shows level 102 as sRGB's 121.
TEST(SrgbPixelsTest, PngGammaOtherThanSrgbsIsApplied) {
  twtest::TempFolder ready;
  const struct {
    double gamma;
    int want;
  } cases[] = {{1 / 1.8, 121}, {0.45455, 102}};
  for (const auto& c : cases) {
    Magick::Image image(Magick::Geometry(8, 8), Magick::ColorRGB(102 / 255.0, 102 / 255.0, 102 / 255.0));
    image.modifyImage();
    image.image()->gamma = c.gamma;
    image = Reread(image, "PNG");
    ASSERT_NEAR(image.gamma(), c.gamma, 1e-4);
    ConvertToSrgb(image);
    EXPECT_NEAR(Magick::ColorRGB(image.pixelColor(4, 4)).green() * 255, c.want, 1.0) << c.gamma;
  }
}

}  // namespace
