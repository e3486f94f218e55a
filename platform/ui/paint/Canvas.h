#pragma once
// Painting on a cairo context: rectangles, rounded rectangles, pictures
// (plain and nine-grid), text through pango, clips and group alpha.
#include <cairo.h>

#include <string>

#include "platform/ui/paint/FontSpec.h"
#include "platform/ui/paint/Image.h"
#include "platform/ui/UiTypes.h"

namespace tw::ui {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextFormat {
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Middle;
  bool multiLine = false;  // wrap at the box width, honour line feeds
  bool ellipsis = false;   // end with "..." when the text does not fit
  bool ellipsisInMiddle = false;  // with ellipsis: cut the middle instead, so the end shows
};

class Canvas {
 public:
  explicit Canvas(cairo_t* cr) : cr_(cr) {}
  cairo_t* Cairo() const { return cr_; }

  void FillRect(const Rect& r, Color c);
  void FillRoundRect(const Rect& r, double radius, Color c);
  void StrokeRoundRect(const Rect& r, double radius, double width, Color c);
  void FillEllipse(const Rect& r, Color c);
  void DrawLine(Point a, Point b, double width, Color c);
  // Draws `src` of the picture stretched into `dst`.
  void DrawImage(const Image& image, const Rect& src, const Rect& dst, std::uint8_t alpha = 255);
  // Nine-grid: the corners of `margins` keep their size, edges and centre stretch.
  void DrawImageFrame(const Image& image, const Rect& src, const Rect& margins, const Rect& dst,
                      std::uint8_t alpha = 255);
  void DrawText(const std::wstring& text, const Rect& box, const FontSpec& font, int scale, Color color,
                const TextFormat& format);

  void Save() { cairo_save(cr_); }
  void Restore() { cairo_restore(cr_); }
  void ClipRect(const Rect& r);
  void ClipRoundRect(const Rect& r, double radius);
  void ClipEllipse(const Rect& r);
  // Everything painted until PopAlpha is composed with the alpha.
  void PushAlpha() { cairo_push_group(cr_); }
  void PopAlpha(std::uint8_t alpha);

  // Size of a text drawn with the font; with maxWidth > 0 and multiLine the
  // text wraps at that width.
  static Size MeasureText(const std::wstring& text, const FontSpec& font, int scale, bool multiLine,
                          int maxWidth = -1);

 private:
  void SetColor(Color c);
  void RoundRectPath(const Rect& r, double radius);
  void RoundRectPath(double x, double y, double w, double h, double radius);
  cairo_t* cr_;
};

}  // namespace tw::ui
