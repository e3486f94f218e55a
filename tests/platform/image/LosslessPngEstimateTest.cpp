#include "platform/image/LosslessPngEstimate.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include "platform/image/CPictureEncoder.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
using twtest::Fixture;

namespace {

// The estimate lands near the real lossless encoding for pictures of many
// colours that compress very differently (the only ones it is asked about),
// so it can tell a gradient from a photograph.
TEST(LosslessPngEstimateTest, LandsNearTheRealEncoding) {
  twtest::TempFolder dir;
  const struct {
    Fixture kind;
    int width, height;
    bool alpha;
  } cases[] = {
      {Fixture::kGradientPng, 640, 480, false}, {Fixture::kGradientPng, 100, 50, false},
      {Fixture::kTiff, 400, 300, false}, {Fixture::kAlphaPng, 300, 200, true},
  };
  for (const auto& c : cases) {
    const auto path = dir / "in.png";
    twtest::WriteFixture(c.kind, path, c.width, c.height);
    const std::string bytes = twtest::ReadBytes(path);
    Magick::Image image;
    image.read(Magick::Blob(bytes.data(), bytes.size()));
    const double real = static_cast<double>(CPictureEncoder::PngLossless(image).size());
    const double estimate = static_cast<double>(EstimateLosslessPng(ExportRgba(image), c.alpha));
    EXPECT_GT(estimate, real * 0.5) << static_cast<int>(c.kind);
    EXPECT_LT(estimate, real * 2) << static_cast<int>(c.kind);
  }
}

TEST(LosslessPngEstimateTest, NoPixelsNoEstimate) {
  EXPECT_EQ(EstimateLosslessPng(RgbaPixels{}, false), 0u);
  EXPECT_EQ(EstimateLosslessPng(RgbaPixels{4, 4, std::vector<std::uint8_t>(10)}, true), 0u);
}

}  // namespace
