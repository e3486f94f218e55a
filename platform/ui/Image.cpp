/*
 * Decodes encoded image bytes with a GdkPixbufLoader and copies the pixels into a cairo ARGB32
 * surface, which Image owns and destroys. Width and Height read that surface.
 */
#include "platform/ui/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/base/DebugOutput.h"

namespace tw::ui {

Image::Image(cairo_surface_t* surface) : surface_(surface) {}
Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

int Image::Width() const { return cairo_image_surface_get_width(surface_); }
int Image::Height() const { return cairo_image_surface_get_height(surface_); }

namespace {
cairo_surface_t* PixbufToSurface(GdkPixbuf* pixbuf) {
  int w = gdk_pixbuf_get_width(pixbuf);
  int h = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  // Only 8-bit samples with at least three channels are converted; anything else gives null.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // The surface is flushed before its data is written directly, and marked dirty afterwards so
  // cairo sees the new pixels.
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* sp = src + y * srcStride;
    auto* dp = reinterpret_cast<uint32_t*>(dst + y * dstStride);
    for (int x = 0; x < w; ++x, sp += channels) {
      uint32_t a = alpha ? sp[3] : 255;
      // cairo ARGB32 holds premultiplied native-endian words. Example: red 200 with alpha 128 is
      // stored as 200*128/255 = 100.
      uint32_t r = sp[0] * a / 255, g = sp[1] * a / 255, b = sp[2] * a / 255;
      dp[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}
}  // namespace

std::shared_ptr<Image> Image::Decode(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  // Close finishes decoding. After a failed write it is still called, with its error ignored, so
  // the loader is not left open.
  if (ok) ok = gdk_pixbuf_loader_close(loader, &error);
  else gdk_pixbuf_loader_close(loader, nullptr);
  std::shared_ptr<Image> image;
  if (ok) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
      // The Image takes over the surface. A missing pixbuf or an unsupported layout yields null
      // without a log line.
      if (cairo_surface_t* s = PixbufToSurface(pixbuf)) image = std::make_shared<Image>(s);
    }
  } else if (error) {
    // Logged only when decoding failed with a GError set.
    tw::OutputDebugText(std::string("image decode failed: ") + error->message);
  }
  if (error) g_error_free(error);
  g_object_unref(loader);
  return image;
}

}  // namespace tw::ui
