#include "platform/image/PalettePng.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tw::image {
namespace {

constexpr std::size_t kPngRowsPerReport = 64;

struct Sink {
  std::string* out;
  bool failed;  // out of memory, in the output or inside libpng
};

// libpng says a shortage in its texts ("Out of memory", "insufficient
// memory"); the rest is a failure of the writer. No object with a
// destructor may live here: the jump leaves this frame.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  if (message != nullptr && ::strcasestr(message, "memory") != nullptr)
    static_cast<Sink*>(png_get_error_ptr(png))->failed = true;
  png_longjmp(png, 1);
}

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->out->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    sink->failed = true;
  }
  if (sink->failed) png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

int BitDepthFor(std::size_t entries) {
  if (entries <= 2) return 1;
  if (entries <= 4) return 2;
  if (entries <= 16) return 4;
  return 8;
}

// Everything that libpng may leave by longjmp lives in the caller; this
// frame holds only plain data, as setjmp asks. 0 written, 1 stopped, -1 failed.
int Write(png_structp png, png_infop info, const PalettePicture& picture, const png_color* colors,
          const png_byte* alpha, int alphaCount, const png_byte* indices, const PaletteProgress* progress) {
  if (setjmp(png_jmpbuf(png))) return -1;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               BitDepthFor(picture.palette.size()), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colors, static_cast<int>(picture.palette.size()));
  if (alphaCount > 0) png_set_tRNS(png, info, alpha, alphaCount, nullptr);
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_set_packing(png);  // one index a byte in, fewer bits a pixel out
  for (std::size_t y = 0; y < picture.height; ++y) {
    if (y % kPngRowsPerReport == 0 && *progress && !(*progress)(static_cast<double>(y) / picture.height)) return 1;
    png_write_row(png, indices + y * picture.width);
  }
  png_write_end(png, nullptr);
  return 0;
}

}  // namespace

std::string EncodePalettePng(const PalettePicture& picture, const PaletteProgress& progress) {
  const std::size_t count = picture.palette.size();
  if (count == 0 || count > 256 || picture.width == 0 || picture.height == 0 ||
      picture.indices.size() != picture.width * picture.height)
    throw std::invalid_argument("not a palette picture");

  // Translucent entries first: the transparency chunk then ends at the last of them.
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return picture.palette[i][3] != 255; });
  std::vector<png_color> colors(count);
  std::vector<png_byte> alpha(count);
  std::vector<png_byte> newIndex(count);
  int alphaCount = 0;
  for (std::size_t to = 0; to < count; ++to) {
    const auto& entry = picture.palette[order[to]];
    colors[to] = png_color{entry[0], entry[1], entry[2]};
    alpha[to] = entry[3];
    if (entry[3] != 255) alphaCount = static_cast<int>(to) + 1;
    newIndex[order[to]] = static_cast<png_byte>(to);
  }
  std::vector<png_byte> indices(picture.indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (picture.indices[i] >= count) throw std::invalid_argument("an index past the palette");
    indices[i] = newIndex[picture.indices[i]];
  }

  std::string out;
  Sink sink{&out, false};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, &OnPngError, nullptr);
  // Its structures fail only for want of memory.
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::bad_alloc();
  }
  png_set_write_fn(png, &sink, &Append, &NoFlush);
  const int result = Write(png, info, picture, colors.data(), alpha.data(), alphaCount, indices.data(), &progress);
  png_destroy_write_struct(&png, &info);
  if (result < 0 && sink.failed) throw std::bad_alloc();
  if (result < 0) throw std::runtime_error("the PNG writer failed");
  if (result > 0 || (progress && !progress(1.0))) return {};
  return out;
}

}  // namespace tw::image
