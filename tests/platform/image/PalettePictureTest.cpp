#include <Magick++.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/image/ImageLibrary.h"
#include "platform/image/PalettePicture.h"
#include "platform/image/PalettePng.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
namespace fs = std::filesystem;

namespace {

const PaletteProgress kGoOn = [](double) { return true; };

RgbaPixels Make(std::size_t w, std::size_t h, const std::function<std::array<std::uint8_t, 4>(std::size_t, std::size_t)>& at) {
  RgbaPixels p{w, h, std::vector<std::uint8_t>(w * h * 4)};
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) std::memcpy(&p.bytes[(y * w + x) * 4], at(x, y).data(), 4);
  return p;
}

// A smooth two-way gradient with thousands of colours.
RgbaPixels Gradient(std::size_t w, std::size_t h) {
  return Make(w, h, [&](std::size_t x, std::size_t y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(255 * x / (w - 1)),
                                       static_cast<std::uint8_t>(40 + 150 * y / (h - 1)),
                                       static_cast<std::uint8_t>(200 - 120 * x / (w - 1)), 255};
  });
}

RgbaPixels Decode(const std::string& png) {
  Magick::Image image;
  image.read(Magick::Blob(png.data(), png.size()));
  return ExportRgba(image);
}

// What the eye sees of a picture at a little distance: each channel averaged
// over a square of (2r+1)^2 pixels, opaque pixels only.
std::vector<double> Blur(const RgbaPixels& p, int r) {
  const int w = static_cast<int>(p.width), h = static_cast<int>(p.height);
  std::vector<double> out(p.width * p.height * 3);
  for (int y = r; y < h - r; ++y)
    for (int x = r; x < w - r; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) sum += p.bytes[((y + dy) * w + (x + dx)) * 4 + c];
        out[(y * w + x) * 3 + c] = sum / ((2 * r + 1) * (2 * r + 1));
      }
  return out;
}

// How far the picture seen from a little distance strays from the source,
// on average: a banded gradient shows its steps here, a dithered one hardly.
// (The largest difference would mostly measure the corners, whose colours lie
// outside any small palette.)
double Banding(const RgbaPixels& source, const RgbaPixels& result) {
  const auto a = Blur(source, 3), b = Blur(result, 3);
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

}  // namespace

TEST(PalettePictureTest, QuantizedPaletteStaysWithinItsSize) {
  const RgbaPixels gradient = Gradient(300, 200);
  for (const int colors : {2, 16, 184, 256}) {
    const auto picture = QuantizePalette(gradient, colors, true, kGoOn);
    ASSERT_TRUE(picture) << colors;
    EXPECT_LE(picture->palette.size(), static_cast<std::size_t>(colors));
    EXPECT_GE(picture->palette.size(), 2u);
    for (const std::uint8_t i : picture->indices) ASSERT_LT(i, picture->palette.size()) << colors;
    // The written file holds exactly those pixels.
    const RgbaPixels decoded = Decode(EncodePalettePng(*picture, kGoOn));
    ASSERT_EQ(decoded.width, 300u);
    for (std::size_t i = 0; i < picture->indices.size(); ++i)
      ASSERT_EQ(0, std::memcmp(picture->palette[picture->indices[i]].data(), &decoded.bytes[i * 4], 4)) << colors;
  }
  EXPECT_FALSE(QuantizePalette(gradient, 64, true, [](double) { return false; }));  // stopped
}

TEST(PalettePictureTest, AlphaIsKept) {
  // Colour across, opacity down: clear at the top, opaque at the bottom.
  const RgbaPixels source = Make(200, 100, [](std::size_t x, std::size_t y) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x), 90, static_cast<std::uint8_t>(255 - x),
                                       static_cast<std::uint8_t>(y < 10 ? 0 : y >= 90 ? 255 : (y - 10) * 255 / 80)};
  });
  const auto picture = QuantizePalette(source, 64, true, kGoOn);
  ASSERT_TRUE(picture);
  const RgbaPixels decoded = Decode(EncodePalettePng(*picture, kGoOn));
  ASSERT_EQ(decoded.bytes.size(), source.bytes.size());
  double alphaError = 0;
  for (std::size_t i = 0; i < 200 * 100; ++i) {
    const int a = source.bytes[i * 4 + 3], b = decoded.bytes[i * 4 + 3];
    if (a == 0) {
      ASSERT_EQ(b, 0) << "pixel " << i;  // clear stays clear
    }
    if (a == 255) {
      ASSERT_GE(b, 245) << "pixel " << i;  // opaque stays as good as opaque
    }
    alphaError += std::abs(a - b);
  }
  EXPECT_LT(alphaError / (200 * 100), 8.0);
}

TEST(PalettePictureTest, AGradientDoesNotBand) {
  const RgbaPixels source = Gradient(512, 256);
  // 16 colours for thousands: undithered, each step of the gradient shows.
  const auto plain = QuantizePalette(source, 16, false, kGoOn);
  const auto dithered = QuantizePalette(source, 16, true, kGoOn);
  ASSERT_TRUE(plain && dithered);
  const double banded = Banding(source, Decode(EncodePalettePng(*plain, kGoOn)));
  const double smooth = Banding(source, Decode(EncodePalettePng(*dithered, kGoOn)));
  EXPECT_GT(banded, 9.0);  // the measure sees banding where there is some
  EXPECT_LT(smooth, 7.0) << "banded " << banded;
  // At the palette sizes the engine uses, the gradient looks as the source does.
  const auto full = QuantizePalette(source, 184, true, kGoOn);
  ASSERT_TRUE(full);
  const double fullSmooth = Banding(source, Decode(EncodePalettePng(*full, kGoOn)));
  const auto fullPlain = QuantizePalette(source, 184, false, kGoOn);
  ASSERT_TRUE(fullPlain);
  const double fullBanded = Banding(source, Decode(EncodePalettePng(*fullPlain, kGoOn)));
  EXPECT_LT(fullSmooth, 1.0) << "undithered " << fullBanded;
  EXPECT_LT(fullSmooth * 2, fullBanded);
}

TEST(PalettePictureTest, PngUsesTheFewestBitsAndAShortTransparencyChunk) {
  PalettePicture picture{8, 2, {{0, 0, 0, 255}, {255, 255, 255, 255}, {9, 9, 9, 0}}, {}};
  for (int i = 0; i < 16; ++i) picture.indices.push_back(static_cast<std::uint8_t>(i % 3));
  const std::string png = EncodePalettePng(picture, kGoOn);
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png[24], 2);  // bit depth: three entries need two bits
  EXPECT_EQ(png[25], 3);  // colour type: palette
  const std::size_t trns = png.find("tRNS");
  ASSERT_NE(trns, std::string::npos);
  EXPECT_EQ(png[trns - 1], 1);  // one entry long: the clear one was moved first
  const RgbaPixels decoded = Decode(png);
  for (std::size_t i = 0; i < 16; ++i) {
    const auto& want = picture.palette[picture.indices[i]];
    EXPECT_EQ(decoded.bytes[i * 4 + 3], want[3]) << i;
    if (want[3] != 0) {
      EXPECT_EQ(0, std::memcmp(want.data(), &decoded.bytes[i * 4], 4)) << i;
    }
  }
  EXPECT_EQ(EncodePalettePng(picture, [](double) { return false; }), "");  // stopped
  picture.indices[3] = 7;
  EXPECT_THROW(EncodePalettePng(picture, kGoOn), std::invalid_argument);
}

// A picture of 256 greys needs more than the asked 184 entries, but its exact
// palette is smaller than any dithered one: the smaller, lossless file stands.
TEST(PalettePictureTest, TheLosslessPaletteWinsWhenItIsSmaller) {
  twtest::TempFolder dir;
  std::vector<std::uint8_t> grey(1024 * 64);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>((i % 1024) / 4);
  Magick::Image greys(1024, 64, "I", MagickCore::CharPixel, grey.data());
  greys.magick("PNG");
  greys.depth(8);
  Magick::Blob blob;
  greys.write(&blob);
  twtest::WriteBytes(dir / "greys.png", std::string(static_cast<const char*>(blob.data()), blob.length()));
  ImgZipParam param;
  param.Reset();
  param.quality = 35;  // 184 colours
  std::shared_ptr<IImgZip> zip(CreateImgZip(kImgZipPng));
  zip->SetParam(param);
  ASSERT_EQ(zip->Compress((dir / "greys.png").c_str(), (dir / "out.png").c_str()), 0) << zip->GetErrorText();
  const std::string out = twtest::ReadBytes(dir / "out.png");
  const RgbaPixels decoded = Decode(out);
  ASSERT_EQ(decoded.bytes.size(), grey.size() * 4);
  for (std::size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(decoded.bytes[i * 4], grey[i]) << i;
}
