/*
 * Writes test image files. A 1-bit black PNG is built by hand with zlib chunks. Synthetic pixel
 * patterns (photo-like, screenshot-like, gradient, radial alpha) become Magick images, which Save
 * encodes into memory and then writes to a path. WriteFixture picks a pattern and encoder settings
 * for each Fixture kind. WriteBigJpeg enlarges a small grey JPEG made that way. WriteBytes and
 * ReadBytes do the raw file input and output for all of them.
 */
#include "tests/platform/image/ImageFixtures.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace twtest {
namespace {

// Writes the value big-endian, most significant byte first.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts only the data, while the CRC covers the type and the data together.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  Put32(out, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string BlackPng(std::uint32_t width, std::uint32_t height) {
  std::string header;
  Put32(header, width);
  Put32(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter, not interlaced
  // Each row is one filter-type byte plus one bit per pixel, rounded up to whole bytes. All bytes
  // are zero, so every pixel is black; a width of 10 gives 3 bytes.
  const std::string row(1 + (width + 7) / 8, '\0');
  z_stream z{};
  EXPECT_EQ(::deflateInit(&z, 9), Z_OK);
  // deflateBound for all rows together sizes one output buffer big enough for the whole stream.
  // Rows are fed one at a time, and only the last uses Z_FINISH and expects Z_STREAM_END.
  std::string idat(::deflateBound(&z, row.size() * height), '\0');
  z.next_out = reinterpret_cast<Bytef*>(idat.data());
  z.avail_out = static_cast<uInt>(idat.size());
  for (std::uint32_t y = 0; y < height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = static_cast<uInt>(row.size());
    EXPECT_EQ(::deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH), y + 1 == height ? Z_STREAM_END : Z_OK);
  }
  // Trims the buffer to the bytes deflate actually wrote.
  idat.resize(z.total_out);
  ::deflateEnd(&z);
  // The PNG signature comes first, then the header, data and end chunks in that order.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", "");
  return png;
}

std::vector<unsigned char> PhotoLikePixels(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  // A fixed seed and a linear congruential step give the same pixels on every call.
  unsigned seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      // (seed >> 16) % 17 lies in 0..16, so the noise lies in -8..8.
      const int noise = static_cast<int>((seed >> 16) % 17) - 8;
      const double fx = x / static_cast<double>(width), fy = y / static_cast<double>(height);
      const int r = static_cast<int>(128 + 100 * std::sin(fx * 6.0 + fy * 2.0)) + noise;
      const int g = static_cast<int>(128 + 90 * std::cos(fy * 5.0 - fx * 3.0)) + noise;
      const int b = static_cast<int>(128 + 80 * std::sin((fx + fy) * 4.0)) + noise;
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // Wave plus noise can pass 0..255, so each channel is clamped before narrowing.
      p[0] = static_cast<unsigned char>(std::clamp(r, 0, 255));
      p[1] = static_cast<unsigned char>(std::clamp(g, 0, 255));
      p[2] = static_cast<unsigned char>(std::clamp(b, 0, 255));
    }
  }
  return rgb;
}

namespace {

// Smooth colour fields with fine noise: compresses like a photograph.
Magick::Image PhotoLike(int width, int height) {
  const std::vector<unsigned char> rgb = PhotoLikePixels(width, height);
  return Magick::Image(width, height, "RGB", MagickCore::CharPixel, rgb.data());
}

// Flat areas, a few colours and sharp edges, as a screen capture has.
Magick::Image ScreenshotLike(int width, int height) {
  // The background is light grey (240).
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 240);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // Branch order sets precedence: title bar, then dashes, then sidebar. For example, y = 40 is
      // in band 3 with 3 % 3 = 0, so x = 10 is a dark dash. At y = 30, band 2, x = 10 falls to the
      // sidebar.
      if (y < 24) { p[0] = 40; p[1] = 70; p[2] = 140; }
      else if ((y / 12) % 3 == 0 && x % 80 < 60) { p[0] = p[1] = p[2] = 30; }
      else if (x < 60) { p[0] = 220; p[1] = 225; p[2] = 230; }
    }
  }
  return Magick::Image(width, height, "RGB", MagickCore::CharPixel, rgb.data());
}

// Red across, green down: thousands of colours, and smooth.
Magick::Image GradientLike(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // max(..., 1) avoids dividing by zero at width 1 and puts 255 in the last column. With a
      // width of 256 the value equals x.
      p[0] = static_cast<unsigned char>(x * 255 / std::max(width - 1, 1));
      p[1] = static_cast<unsigned char>(y * 255 / std::max(height - 1, 1));
      p[2] = 128;
    }
  }
  return Magick::Image(width, height, "RGB", MagickCore::CharPixel, rgb.data());
}

Magick::Image AlphaLike(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      const double dx = x - width / 2.0, dy = y - height / 2.0;
      // d is the distance from the centre in units of half the shorter side. Alpha is fully opaque
      // while d is at most 0.2 and reaches zero from d = 1.2 outward.
      const double d = std::sqrt(dx * dx + dy * dy) / (std::min(width, height) / 2.0);
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(y * 255 / height);
      p[2] = 160;
      p[3] = static_cast<unsigned char>(std::clamp(255.0 * (1.2 - d), 0.0, 255.0));
    }
  }
  return Magick::Image(width, height, "RGBA", MagickCore::CharPixel, rgba.data());
}

// Sets the encoder, encodes into a blob and writes it out through WriteBytes.
void Save(Magick::Image& image, const char* magick, const std::filesystem::path& path) {
  image.magick(magick);
  Magick::Blob blob;
  image.write(&blob);
  WriteBytes(path, std::string(static_cast<const char*>(blob.data()), blob.length()));
}

}  // namespace

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Truncates any existing file and throws if the write fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFixture(Fixture kind, const std::filesystem::path& path, int width, int height) {
  switch (kind) {
    case Fixture::kPhotoJpeg: {
      Magick::Image image = PhotoLike(width, height);
      image.quality(95);
      // The comment is written into the fixture file, so a later step can be checked for dropping
      // it.
      image.comment("fixture comment that compression drops");
      Save(image, "JPEG", path);
      break;
    }
    case Fixture::kRotatedJpeg: {
      Magick::Image image = PhotoLike(width, height);
      image.quality(95);
      // EXIF with orientation 6: shown turned a quarter clockwise.
      const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                    0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
      // The EXIF blob is attached and the image's orientation is set to match it.
      image.profile("EXIF", Magick::Blob(exif, sizeof(exif)));
      image.orientation(MagickCore::RightTopOrientation);
      Save(image, "JPEG", path);
      break;
    }
    case Fixture::kGrayJpeg: {
      Magick::Image image = PhotoLike(width, height);
      // Converted to grey before encoding, so the JPEG is written single-channel.
      image.type(MagickCore::GrayscaleType);
      image.quality(95);
      Save(image, "JPEG", path);
      break;
    }
    case Fixture::kCmykJpeg: {
      Magick::Image image = PhotoLike(width, height);
      // The pixels are converted to CMYK before the JPEG is written.
      image.colorSpace(MagickCore::CMYKColorspace);
      image.quality(95);
      Save(image, "JPEG", path);
      break;
    }
    case Fixture::kAlphaPng: {
      Magick::Image image = AlphaLike(width, height);
      // PNG32 keeps the alpha channel made by AlphaLike.
      Save(image, "PNG32", path);
      break;
    }
    case Fixture::kScreenshotPng: {
      Magick::Image image = ScreenshotLike(width, height);
      image.quality(0);  // stored without deflate: room to gain
      Save(image, "PNG24", path);
      break;
    }
    case Fixture::kGradientPng: {
      Magick::Image image = GradientLike(width, height);
      image.defineValue("png", "compression-level", "0");  // as a careless writer leaves it
      Save(image, "PNG24", path);
      break;
    }
    case Fixture::kBmp: {
      Magick::Image image = PhotoLike(width, height);
      Save(image, "BMP3", path);
      break;
    }
    case Fixture::kGif: {
      Magick::Image image = ScreenshotLike(width, height);
      // The screenshot pattern has only a few flat colours, so it fits a GIF palette.
      Save(image, "GIF", path);
      break;
    }
    case Fixture::kTiff: {
      Magick::Image image = PhotoLike(width, height);
      Save(image, "TIFF", path);
      break;
    }
    case Fixture::kWebp: {
      Magick::Image image = PhotoLike(width, height);
      image.quality(95);
      Save(image, "WEBP", path);
      break;
    }
  }
}

void WriteBigJpeg(const std::filesystem::path& path, std::size_t width, std::size_t height) {
  // Starts from a 400 x 300 grey JPEG at the same path, which is overwritten at the end.
  WriteFixture(Fixture::kGrayJpeg, path, 400, 300);
  const std::string small = ReadBytes(path);
  Magick::Image image(Magick::Blob(small.data(), small.size()));
  // sample resizes without blending pixels. The image then keeps the JPEG format it was read in
  // and is saved at quality 85.
  image.sample(Magick::Geometry(width, height));
  image.quality(85);
  Magick::Blob big;
  image.write(&big);
  WriteBytes(path, std::string(static_cast<const char*>(big.data()), big.length()));
}

}  // namespace twtest
