#pragma once
// A decoded picture as a cairo image surface (premultiplied ARGB32).
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/UiTypes.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace tw::ui {

class Image {
 public:
  // Takes over one reference of the surface.
  explicit Image(cairo_surface_t* surface);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Limits of Decode: pictures come from files and from the network.
  static constexpr std::size_t kMaxBytes = 32u << 20;
  static constexpr int kMaxSide = 8192;
  static constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;

  // PNG, JPEG, GIF (first frame), ICO, BMP, told by their first bytes; null
  // for anything else, for more than kMaxBytes, and for a picture larger than
  // kMaxSide on a side or kMaxPixels in all.
  static std::shared_ptr<Image> Decode(std::string_view bytes);
  static bool FitsLimits(int width, int height);
  // A copy of a picture the library decoded (8 bits, RGB or RGBA); null
  // for any other layout.
  static std::shared_ptr<Image> FromPixbuf(GdkPixbuf* pixbuf);

  cairo_surface_t* Surface() const { return surface_; }
  int Width() const;
  int Height() const;
  Size GetSize() const { return {Width(), Height()}; }

 private:
  cairo_surface_t* surface_;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace tw::ui
