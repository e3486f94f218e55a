#pragma once
// The offscreen backend's picture of a window: the host painted on an image
// surface of its size, written out as PNG for tests and screenshots.
#include <cairo.h>

#include <string>

#include "platform/ui/UiTypes.h"

namespace tw::ui {

class SHostWnd;

class OffscreenSurface {
 public:
  OffscreenSurface() = default;
  ~OffscreenSurface();
  OffscreenSurface(const OffscreenSurface&) = delete;
  OffscreenSurface& operator=(const OffscreenSurface&) = delete;

  // Paints the host at its current size; false for an empty size.
  bool Render(SHostWnd& host);
  bool WritePng(const std::string& path) const;
  Size GetSize() const;
  // The pixel's colour with alpha, not premultiplied; transparent outside.
  Color Pixel(int x, int y) const;
  cairo_surface_t* Surface() const { return surface_; }

 private:
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace tw::ui
