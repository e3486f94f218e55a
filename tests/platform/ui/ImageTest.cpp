/*
 * Checks that Image::Decode accepts PNG, JPEG, BMP, ICO and GIF and refuses every other input,
 * that it enforces its size limits, and that ReadImageHeader reads kind and size without decoding.
 * Saved makes most inputs with gdk-pixbuf, so each case is a real file of its format. The limit
 * test rewrites a saved PNG's size fields, so a refusal must come from the header and not from
 * decoding.
 */
#include "platform/ui/paint/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/ui/paint/ImageHeader.h"

namespace tw::ui {
namespace {

// A picture of the given size saved by the library in one of its formats.
std::string Saved(int w, int h, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  // A new pixbuf's pixels are uninitialised, so the fill makes every save encode the same picture.
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  std::string out;
  // On a failed save the test is marked failed but goes on with an empty string, which the decode
  // cases expect to be refused.
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr)) out.assign(buffer, size);
  else ADD_FAILURE() << type << ": " << error->message;
  if (error) g_error_free(error);
  // The buffer is freed on both paths; g_free ignores a null pointer.
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

// A 1 by 1 GIF.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);

// The width column is also the verdict: 0 means Decode must return null, any other value is the
// width it must report. TIFF is saved by the same library and still refused, so acceptance depends
// on the format and not on whether the bytes form a valid picture.
TEST(ImageDecode, TakesTheFiveFormatsAndNothingElse) {
  const struct {
    const char* name;
    std::string bytes;
    int width;  // 0: refused
  } cases[] = {
      {"png", Saved(7, 5, "png"), 7},
      {"jpeg", Saved(9, 4, "jpeg"), 9},
      {"bmp", Saved(6, 3, "bmp"), 6},
      {"ico", Saved(16, 16, "ico"), 16},
      {"gif", kGif, 1},
      {"tiff", Saved(7, 5, "tiff"), 0},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>", 0},
      {"xpm", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n", 0},
      {"xbm", "#define x_width 1\n#define x_height 1\nstatic char x_bits[] = {0x01};\n", 0},
      {"pnm", "P6\n1 1\n255\n\xff\x00\x00", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    ImagePtr image = Image::Decode(c.bytes);
    if (c.width == 0) {
      EXPECT_EQ(image, nullptr) << c.name;
    } else {
      // ASSERT ends the test here, so a null image is never dereferenced below.
      ASSERT_NE(image, nullptr) << c.name;
      EXPECT_EQ(image->Width(), c.width) << c.name;
    }
  }
}

TEST(ImageDecode, OversizedPicturesAreRefusedBeforeDecoding) {
  EXPECT_NE(Image::Decode(Saved(8192, 1, "png")), nullptr);
  // 8192 pixels on a side passes and 8193 does not.
  EXPECT_EQ(Image::Decode(Saved(8193, 1, "png")), nullptr);
  // Headers that claim more than the limits (on a side, in all) and nothing
  // after: refused from the header alone, not by running out of memory.
  const auto claiming = [](std::uint32_t w, std::uint32_t h) {
    std::string png = Saved(1, 1, "png");
    // A PNG stores width and height as big-endian 32-bit values at bytes 16 and 20. The most
    // significant byte is written first, so 60000 (0xEA60) becomes 00 00 EA 60.
    for (auto [at, v] : {std::pair{16, w}, std::pair{20, h}}) {
      for (int b = 0; b < 4; ++b) png[at + b] = static_cast<char>(v >> (24 - 8 * b));
    }
    return png;
  };
  // The header still reads as 60000 wide, so the refusal below comes from Decode's own limits and
  // not from an unreadable header.
  EXPECT_EQ(ReadImageHeader(claiming(60000, 60000))->width, 60000);
  EXPECT_EQ(Image::Decode(claiming(60000, 60000)), nullptr);
  // Both sides are under 8192, but the total of 4097 x 4096 is refused while 4096 x 4096 is not
  // tested, so a limit on the whole area applies too.
  EXPECT_EQ(Image::Decode(claiming(4097, 4096)), nullptr);
  // Too many bytes, however small the picture says it is.
  std::string padded = Saved(2, 2, "png");
  // resize pads the valid PNG with zero bytes; only its length, one byte over kMaxBytes, can cause
  // the refusal.
  padded.resize(Image::kMaxBytes + 1);
  EXPECT_EQ(Image::Decode(padded), nullptr);
}

TEST(ImageDecode, HeadersGiveKindAndSize) {
  EXPECT_EQ(ReadImageHeader(Saved(9, 4, "jpeg"))->height, 4);
  EXPECT_EQ(ReadImageHeader(Saved(6, 3, "bmp"))->height, 3);
  EXPECT_EQ(ReadImageHeader(kGif)->kind, ImageKind::Gif);
  EXPECT_EQ(ReadImageHeader(Saved(16, 16, "ico"))->kind, ImageKind::Ico);
  // Cut short: no header.
  EXPECT_FALSE(ReadImageHeader(Saved(7, 5, "png").substr(0, 20)));
  // A JPEG start and the beginning of its first segment, with no frame header that gives a size.
  EXPECT_FALSE(ReadImageHeader(std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)));
  // A bare BMP signature without the header that follows it.
  EXPECT_FALSE(ReadImageHeader("BM"));
}

}  // namespace
}  // namespace tw::ui
