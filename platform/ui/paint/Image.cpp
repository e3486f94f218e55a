/*
 * Wraps a cairo ARGB32 surface that the Image owns, and builds one from bytes or from a GdkPixbuf.
 * Decode checks the byte count first, then the format and declared size from the header. It then
 * loads the bytes with the gdk-pixbuf loader of that one format, checking the size again when the
 * loader reports it and once more on the result. Each refusal logs a line and returns null, and
 * the pixbuf is converted to premultiplied pixels.
 */
#include "platform/ui/paint/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/ui/paint/ImageHeader.h"

namespace tw::ui {

Image::Image(cairo_surface_t* surface) : surface_(surface) {}
// Releases the one surface reference the constructor took over.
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
  // Only 8-bit samples with at least three channels are converted; any other layout gives null.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // The surface is flushed before its pixel memory is written directly, and marked dirty
  // afterwards, as cairo requires for direct access.
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* sp = src + y * srcStride;
    auto* dp = reinterpret_cast<uint32_t*>(dst + y * dstStride);
    // `sp` steps by the channel count: 3 for RGB, 4 for RGBA.
    for (int x = 0; x < w; ++x, sp += channels) {
      uint32_t a = alpha ? sp[3] : 255;
      // Premultiplies by alpha. Example: (200, 100, 50) at alpha 128 becomes (100, 50, 25).
      uint32_t r = sp[0] * a / 255, g = sp[1] * a / 255, b = sp[2] * a / 255;
      // Each pixel is written as one native 32-bit word, which is the layout of cairo's ARGB32
      // format.
      dp[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}
}  // namespace

std::shared_ptr<Image> Image::Decode(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  if (bytes.size() > kMaxBytes) {
    tw::OutputDebugText("image decode refused: " + std::to_string(bytes.size()) + " bytes\n");
    return nullptr;
  }
  // Only the five formats reach a decoder, and only the decoder of the format
  // the bytes name; no other module of the library sniffs them.
  const std::optional<ImageHeader> header = ReadImageHeader(bytes);
  if (!header) {
    tw::OutputDebugText("image decode refused: not PNG, JPEG, GIF, BMP or ICO\n");
    return nullptr;
  }
  // An icon header declares 0 x 0, which passes here, so icons rely on the later size checks.
  if (!FitsLimits(header->width, header->height)) {
    tw::OutputDebugText("image decode refused: " + std::to_string(header->width) + "x" + std::to_string(header->height) + "\n");
    return nullptr;
  }
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(ImageKindName(header->kind), &error);
  if (!loader) {
    tw::OutputDebugText(std::string("image decoder missing: ") + (error ? error->message : ImageKindName(header->kind)) + "\n");
    if (error) g_error_free(error);
    return nullptr;
  }
  // The decoder's own idea of the size is checked too (an icon states none).
  bool tooLarge = false;
  // The captureless lambda becomes a plain function pointer through unary +. It only sets the
  // flag; the loader keeps going and the result is thrown away below.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader*, gint w, gint h, gpointer flag) {
                     if (!FitsLimits(w, h)) *static_cast<bool*>(flag) = true;
                   }),
                   &tooLarge);
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  // The loader is closed even after a failed write. The error from that second close is not asked
  // for.
  if (ok) ok = gdk_pixbuf_loader_close(loader, &error);
  else gdk_pixbuf_loader_close(loader, nullptr);
  std::shared_ptr<Image> image;
  if (ok && !tooLarge) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
      // The size of the decoded pixbuf itself is checked as well.
      if (FitsLimits(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf))) {
        if (cairo_surface_t* s = PixbufToSurface(pixbuf)) image = std::make_shared<Image>(s);
      }
    }
  } else if (error) {
    tw::OutputDebugText(std::string("image decode failed: ") + error->message);
  }
  if (error) g_error_free(error);
  g_object_unref(loader);
  return image;
}

std::shared_ptr<Image> Image::FromPixbuf(GdkPixbuf* pixbuf) {
  cairo_surface_t* s = pixbuf ? PixbufToSurface(pixbuf) : nullptr;
  return s ? std::make_shared<Image>(s) : nullptr;
}

// The product is taken in 64 bits so it cannot overflow. Example: 8192 x 2048 is exactly 4096 x
// 4096 and fits, while 8192 x 8192 is refused.
bool Image::FitsLimits(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::int64_t>(width) * height <= kMaxPixels;
}

}  // namespace tw::ui
