#pragma once
// A decoded picture as a cairo image surface (premultiplied ARGB32).
#include <cairo.h>

#include <memory>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace tw::ui {

class Image {
 public:
  // Takes over one reference of the surface.
  explicit Image(cairo_surface_t* surface);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // PNG, JPEG, GIF (first frame), ICO, BMP; null when the bytes are none of these.
  static std::shared_ptr<Image> Decode(std::string_view bytes);

  cairo_surface_t* Surface() const { return surface_; }
  int Width() const;
  int Height() const;
  Size GetSize() const { return {Width(), Height()}; }

 private:
  cairo_surface_t* surface_;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace tw::ui
