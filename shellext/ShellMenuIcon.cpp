/*
 * Loads a PNG icon from the data folder's icons folder with cairo and scales it onto an ARGB32
 * surface of the requested size. It then copies the rows into a ShellMenuBitmap. Two small
 * deleters let unique_ptr release the cairo surface and context on every early return.
 */
#include "ShellMenuIcon.h"

#include <cairo.h>
#include <cstring>

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

}  // namespace

std::unique_ptr<ShellMenuBitmap> LoadShellMenuIcon(const std::string& dataFolder, std::uint32_t iconId,
                                                   int width, int height) {
  // Non-positive sizes are refused before cairo sees them. An empty folder would otherwise turn
  // into a root-level path.
  if (dataFolder.empty() || width <= 0 || height <= 0) return nullptr;
  const std::string file = dataFolder + "/icons/" + std::to_string(iconId) + ".png";
  Surface source(cairo_image_surface_create_from_png(file.c_str()));
  // For a missing or non-PNG file, cairo returns an error surface rather than null, so the status
  // is what signals failure. The unique_ptr still destroys that surface.
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const int sourceWidth = cairo_image_surface_get_width(source.get());
  const int sourceHeight = cairo_image_surface_get_height(source.get());
  if (sourceWidth <= 0 || sourceHeight <= 0) return nullptr;

  // Drawing onto a transparent ARGB32 surface gives every picture an alpha
  // channel, opaque where the PNG had none.
  Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  Context cr(cairo_create(target.get()));
  // Separate x and y factors stretch the picture to the exact size, so a 32x32 source drawn at
  // 16x16 is scaled by 0.5 in each direction. A non-square source is distorted rather than
  // letterboxed.
  cairo_scale(cr.get(), static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
  cairo_set_source_surface(cr.get(), source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
  cairo_paint(cr.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Flushing before reading the pixel memory directly makes sure all pending drawing has reached
  // it.
  cairo_surface_flush(target.get());

  auto bitmap = std::make_unique<ShellMenuBitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->pixels.resize(static_cast<std::size_t>(width) * height);
  const unsigned char* data = cairo_image_surface_get_data(target.get());
  // cairo may pad rows, so the stride can exceed 4 * width. Copying row by row drops that padding
  // and gives the bitmap its packed stride of 4 * width.
  const int stride = cairo_image_surface_get_stride(target.get());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&bitmap->pixels[static_cast<std::size_t>(y) * width], data + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(width) * 4);
  }
  return bitmap;
}
