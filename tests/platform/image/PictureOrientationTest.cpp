// Pictures come out as they are shown: a camera's orientation tag turns
// them, and a TGA's rows and columns go where its origin puts them. The TGAs
// and the tag are written byte by byte here, so that no library's reading of
// those formats decides what the sources show.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/image/ImageLibrary.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"

using namespace tw::image;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 40, kHeight = 30;

// The picture every source shows: a red top-left quadrant on white.
bool IsRed(int x, int y) { return x < kWidth / 2 && y < kHeight / 2; }

Magick::Image Shown() {
  Magick::Image image(Magick::Geometry(kWidth, kHeight), Magick::Color("white"));
  image.fillColor(Magick::Color("red"));
  image.draw(Magick::DrawableRectangle(0, 0, kWidth / 2 - 1, kHeight / 2 - 1));
  return image;
}

std::string Encode(Magick::Image image, const char* format) {
  image.magick(format);
  image.quality(95);
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// A TGA of the shown picture, 24-bit, plain or run-length: rows from the
// bottom unless `top`, each row from its right end when `right`.
std::string Tga(bool top, bool right, bool rle) {
  std::string out(18, '\0');
  out[2] = static_cast<char>(rle ? 10 : 2);
  out[12] = static_cast<char>(kWidth);
  out[14] = static_cast<char>(kHeight);
  out[16] = 24;
  out[17] = static_cast<char>((top ? 0x20 : 0) | (right ? 0x10 : 0));
  const auto bgr = [](bool red) { return red ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\xFF\xFF", 3); };
  for (int row = 0; row < kHeight; ++row) {
    const int y = top ? row : kHeight - 1 - row;
    for (int col = 0; col < kWidth;) {
      const int x = right ? kWidth - 1 - col : col;
      int run = 1;
      if (rle) {
        while (col + run < kWidth && IsRed(right ? x - run : x + run, y) == IsRed(x, y)) ++run;
        out += static_cast<char>(0x80 | (run - 1));
      }
      out += bgr(IsRed(x, y));
      col += run;
    }
  }
  return out;
}

// A JPEG whose EXIF orientation turns its stored pixels into the shown
// picture: the stored ones are the shown ones turned back by `degrees`.
std::string ExifJpeg(unsigned char orientation, double degrees) {
  Magick::Image stored = Shown();
  stored.rotate(degrees);
  const std::string plain = Encode(stored, "JPEG");
  const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, orientation, 0, 0, 0, 0, 0, 0, 0};
  const std::string exif = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof(tiff));
  const std::size_t length = exif.size() + 2;
  const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF);
  return plain.substr(0, 2) + app1 + exif + plain.substr(2);
}

// Whether a decoded output shows the picture: its size, and each
// quadrant's centre red or white.
::testing::AssertionResult ShowsThePicture(const Magick::Image& image) {
  if (image.columns() != kWidth || image.rows() != kHeight)
    return ::testing::AssertionFailure() << "size " << image.columns() << "x" << image.rows();
  for (const int x : {kWidth / 4, kWidth * 3 / 4}) {
    for (const int y : {kHeight / 4, kHeight * 3 / 4}) {
      const Magick::ColorRGB c = image.pixelColor(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
      const bool red = c.red() > 0.8 && c.green() < 0.2 && c.blue() < 0.2;
      const bool white = c.red() > 0.8 && c.green() > 0.8 && c.blue() > 0.8;
      if (IsRed(x, y) ? !red : !white) return ::testing::AssertionFailure() << "wrong colour at " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PictureOrientationTest, EveryOutputShowsWhatTheSourceShows) {
  twtest::TempFolder dir;
  const struct {
    const char* name;
    std::string bytes;
  } sources[] = {
      {"plain.png", Encode(Shown(), "PNG")},
      {"bottom-left.tga", Tga(false, false, false)},
      {"bottom-left-rle.tga", Tga(false, false, true)},
      {"top-left.tga", Tga(true, false, false)},
      {"top-left-rle.tga", Tga(true, false, true)},
      {"bottom-right-rle.tga", Tga(false, true, true)},
      {"top-right.tga", Tga(true, true, false)},
      {"turned-half.jpg", ExifJpeg(3, 180)},
      {"turned-right.jpg", ExifJpeg(6, -90)},
      {"turned-left.jpg", ExifJpeg(8, 90)},
  };
  const struct {
    int kind;
    const char* formatName;
    const char* extension;
  } outputs[] = {{kImgZipJpegBmp, "JPEG", "jpg"}, {kImgZipPng, "", "png"}, {kImgZipJpegBmp, "BMP", "bmp"}};
  for (const auto& source : sources) {
    twtest::WriteBytes(dir / source.name, source.bytes);
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(source.name) + " as " + output.extension);
      ImgZipParam param;
      param.Reset();
      std::strcpy(param.formatName, output.formatName);
      param.isBmp = std::strcmp(output.formatName, "BMP") == 0;
      param.quality = param.isBmp ? -1 : 90;
      const fs::path target = dir / (std::string(source.name) + "." + output.extension);
      std::shared_ptr<IImgZip> zip(CreateImgZip(output.kind));
      zip->SetParam(param);
      ASSERT_EQ(zip->Compress((dir / source.name).c_str(), target.c_str()), 0) << zip->GetErrorText();
      const std::string written = twtest::ReadBytes(target);
      Magick::Image image;
      image.read(Magick::Blob(written.data(), written.size()));
      // Colours read one by one are the pixels' only without a palette.
      image.classType(MagickCore::DirectClass);
      EXPECT_TRUE(ShowsThePicture(image));
      // Nothing in the output turns it again in a viewer.
      EXPECT_TRUE(image.orientation() == MagickCore::UndefinedOrientation ||
                  image.orientation() == MagickCore::TopLeftOrientation);
    }
  }
}
