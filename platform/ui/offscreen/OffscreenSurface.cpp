/*
 * Holds one cairo ARGB32 image surface that Render paints a host onto, replacing it only when the
 * host's size has changed. The object owns the surface and destroys it on resize, on a failed
 * creation and in the destructor. Until a Render succeeds the pointer is null, and WritePng then
 * fails, GetSize is empty and Pixel is transparent.
 */
#include "platform/ui/offscreen/OffscreenSurface.h"

#include "platform/base/DebugOutput.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

OffscreenSurface::~OffscreenSurface() {
  if (surface_) cairo_surface_destroy(surface_);
}

bool OffscreenSurface::Render(SHostWnd& host) {
  Size size = host.GetSize();
  if (size.cx <= 0 || size.cy <= 0) return false;
  if (!surface_ || GetSize() != size) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
    // The failed surface is destroyed and the pointer cleared, so later calls see no surface
    // rather than an error object.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      return false;
    }
  }
  cairo_t* cr = cairo_create(surface_);
  Canvas canvas(cr);
  host.Render(canvas);
  cairo_destroy(cr);
  // Flushing completes pending drawing before Pixel or cairo_surface_write_to_png read the data.
  cairo_surface_flush(surface_);
  return true;
}

bool OffscreenSurface::WritePng(const std::string& path) const {
  if (!surface_) return false;
  cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    tw::OutputDebugText(std::string("PNG snapshot failed: ") + cairo_status_to_string(status));
    return false;
  }
  return true;
}

Size OffscreenSurface::GetSize() const {
  if (!surface_) return {};
  return {cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_)};
}

Color OffscreenSurface::Pixel(int x, int y) const {
  Size s = GetSize();
  if (x < 0 || y < 0 || x >= s.cx || y >= s.cy) return {0, 0, 0, 0};
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // ARGB32 keeps alpha in the top byte with premultiplied colour. Dividing by alpha undoes that:
  // alpha 128 with stored red 64 gives 64*255/128 = 127. Zero alpha reads as transparent black.
  uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  uint32_t a = p >> 24;
  auto un = [a](uint32_t c) { return static_cast<std::uint8_t>(a ? std::min<uint32_t>(255, c * 255 / a) : 0); };
  return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), static_cast<std::uint8_t>(a)};
}

}  // namespace tw::ui
