/*
 * Draws rectangles, rounded rectangles, ellipses, lines, images, nine-slice image frames and text
 * onto the cairo context held by the Canvas, and measures text. Text goes through a Pango layout
 * from MakeLayout. MakeLayout turns a FontSpec and scale into a font description and applies
 * wrapping or ellipsis at a width. Most fill and stroke methods return early for an empty
 * rectangle or a fully transparent colour. The clip methods narrow the context's clip without
 * saving it, so the clip stays in effect after they return.
 */
#include "platform/ui/paint/Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/paint/Scale.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {
namespace {

PangoFontDescription* MakeFont(const FontSpec& font, int scale) {
  PangoFontDescription* desc = pango_font_description_new();
  // The element's face comes first, with the default families after a comma as fallbacks for
  // missing glyphs.
  std::string family = font.face.empty() ? DefaultFontFamilies() : Narrow(font.face) + "," + DefaultFontFamilies();
  pango_font_description_set_family(desc, family.c_str());
  // The size is set in absolute pixels after scaling. It is kept to at least 1, so a zero size
  // still yields a usable font.
  int px = std::max(1, ScaleByDpi(font.size, scale));
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

PangoLayout* MakeLayout(cairo_t* cr, const std::wstring& text, const FontSpec& font, int scale, bool multiLine,
                        int width, PangoEllipsizeMode ellipsis) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = MakeFont(font, scale);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  std::wstring shown = text;
  // Single-line text shows each newline as a space, so it stays on one line.
  if (!multiLine) std::replace(shown.begin(), shown.end(), L'\n', L' ');
  std::string utf8 = Narrow(shown);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  if (font.underline || font.strike) {
    PangoAttrList* list = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strike) pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
  }
  // A width is set only for wrapping or ellipsis. Single-line text without ellipsis keeps its
  // natural width, which DrawText then aligns and clips itself.
  if (width > 0) {
    if (multiLine) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else if (ellipsis != PANGO_ELLIPSIZE_NONE) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, ellipsis);
    }
  }
  return layout;
}

}  // namespace

void Canvas::SetColor(Color c) { cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

void Canvas::RoundRectPath(double x, double y, double w, double h, double radius) {
  // The radius is capped at half the smaller side, so a 20 by 10 rectangle with radius 8 gets
  // radius 5. Zero or less gives a plain rectangle.
  radius = std::min({radius, w / 2, h / 2});
  if (radius <= 0) {
    cairo_rectangle(cr_, x, y, w, h);
    return;
  }
  // The new sub-path stops a line from joining the current point. The arcs then run clockwise from
  // the top-right corner.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void Canvas::RoundRectPath(const Rect& r, double radius) { RoundRectPath(r.left, r.top, r.Width(), r.Height(), radius); }

void Canvas::FillRect(const Rect& r, Color c) {
  if (r.IsEmpty() || c.a == 0) return;
  SetColor(c);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr_);
}

void Canvas::FillRoundRect(const Rect& r, double radius, Color c) {
  if (r.IsEmpty() || c.a == 0) return;
  SetColor(c);
  RoundRectPath(r, radius);
  cairo_fill(cr_);
}

void Canvas::StrokeRoundRect(const Rect& r, double radius, double width, Color c) {
  if (r.IsEmpty() || c.a == 0 || width <= 0) return;
  SetColor(c);
  double half = width / 2;
  cairo_save(cr_);
  cairo_set_line_width(cr_, width);
  // Stroke inside the rectangle so the frame never spills over the element.
  RoundRectPath(r.left + half, r.top + half, r.Width() - width, r.Height() - width, std::max(0.0, radius - half));
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::FillEllipse(const Rect& r, Color c) {
  if (r.IsEmpty() || c.a == 0) return;
  cairo_save(cr_);
  // The circle is built in a scaled unit space, and the matrix is restored before filling. Cairo
  // keeps the path in device space, so the ellipse shape survives the restore.
  cairo_translate(cr_, r.left + r.Width() / 2.0, r.top + r.Height() / 2.0);
  cairo_scale(cr_, r.Width() / 2.0, r.Height() / 2.0);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  SetColor(c);
  cairo_fill(cr_);
}

void Canvas::DrawLine(Point a, Point b, double width, Color c) {
  SetColor(c);
  cairo_save(cr_);
  cairo_set_line_width(cr_, width);
  // Half-pixel offsets centre a 1-pixel line on a pixel row instead of smearing it over two.
  cairo_move_to(cr_, a.x + 0.5, a.y + 0.5);
  cairo_line_to(cr_, b.x + 0.5, b.y + 0.5);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::DrawImage(const Image& image, const Rect& src, const Rect& dst, std::uint8_t alpha) {
  if (src.IsEmpty() || dst.IsEmpty()) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, dst.left, dst.top, dst.Width(), dst.Height());
  cairo_clip(cr_);
  cairo_translate(cr_, dst.left, dst.top);
  // This maps the source size onto the destination size, and the -src.left, -src.top offset puts
  // the source corner at the destination origin. PAD repeats edge pixels, so scaled edges do not
  // fade into transparency.
  cairo_scale(cr_, static_cast<double>(dst.Width()) / src.Width(), static_cast<double>(dst.Height()) / src.Height());
  cairo_set_source_surface(cr_, image.Surface(), -src.left, -src.top);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, alpha / 255.0);
  cairo_restore(cr_);
}

void Canvas::DrawImageFrame(const Image& image, const Rect& src, const Rect& m, const Rect& dst,
                            std::uint8_t alpha) {
  // Three columns and rows in the source and the destination.
  int sx[4] = {src.left, src.left + m.left, src.right - m.right, src.right};
  int sy[4] = {src.top, src.top + m.top, src.bottom - m.bottom, src.bottom};
  // Margins shrink to fit a small destination: left and top take at most half, and right and
  // bottom take the rest. For example, margins of 10 on a width of 12 give 6 and 6, and the empty
  // middle column is skipped by DrawImage.
  int dml = std::min(m.left, dst.Width() / 2), dmr = std::min(m.right, dst.Width() - dml);
  int dmt = std::min(m.top, dst.Height() / 2), dmb = std::min(m.bottom, dst.Height() - dmt);
  int dx[4] = {dst.left, dst.left + dml, dst.right - dmr, dst.right};
  int dy[4] = {dst.top, dst.top + dmt, dst.bottom - dmb, dst.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Rect s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      Rect d{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      DrawImage(image, s, d, alpha);
    }
  }
}

void Canvas::DrawText(const std::wstring& text, const Rect& box, const FontSpec& font, int scale, Color color,
                      const TextFormat& format) {
  if (text.empty() || box.IsEmpty()) return;
  // Ellipsis only matters for single-line text, because MakeLayout ignores it when wrapping.
  const PangoEllipsizeMode ellipsis = !format.ellipsis         ? PANGO_ELLIPSIZE_NONE
                                      : format.ellipsisInMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                : PANGO_ELLIPSIZE_END;
  PangoLayout* layout = MakeLayout(cr_, text, font, scale, format.multiLine, box.Width(), ellipsis);
  pango_layout_set_alignment(layout, format.halign == HAlign::Center  ? PANGO_ALIGN_CENTER
                                     : format.halign == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                      : PANGO_ALIGN_LEFT);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  double x = box.left;
  // Pango aligns only within a width it was given. With no wrap and no ellipsis there is none, so
  // the offset comes from the measured width; an overlong line gives a negative offset and is
  // clipped.
  if (!format.multiLine && !format.ellipsis) {
    if (format.halign == HAlign::Center) x = box.left + (box.Width() - w) / 2.0;
    else if (format.halign == HAlign::Right) x = box.right - w;
  }
  double y = box.top;
  if (format.valign == VAlign::Middle) y = box.top + (box.Height() - h) / 2.0;
  else if (format.valign == VAlign::Bottom) y = box.bottom - h;
  cairo_save(cr_);
  cairo_rectangle(cr_, box.left, box.top, box.Width(), box.Height());
  cairo_clip(cr_);
  SetColor(color);
  // Flooring snaps the origin to whole pixels, so a centred offset of 12.5 draws at 12.
  cairo_move_to(cr_, std::floor(x), std::floor(y));
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
}

void Canvas::ClipRect(const Rect& r) {
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_clip(cr_);
}

void Canvas::ClipRoundRect(const Rect& r, double radius) {
  RoundRectPath(r, radius);
  cairo_clip(cr_);
}

void Canvas::ClipEllipse(const Rect& r) {
  // An empty rectangle would scale the matrix by zero, so it clips to the empty rectangle instead,
  // which hides all later drawing.
  if (r.IsEmpty()) {
    ClipRect(r);
    return;
  }
  cairo_save(cr_);
  cairo_translate(cr_, r.left + r.Width() / 2.0, r.top + r.Height() / 2.0);
  cairo_scale(cr_, r.Width() / 2.0, r.Height() / 2.0);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  cairo_clip(cr_);
}

void Canvas::PopAlpha(std::uint8_t alpha) {
  // This ends a group pushed earlier on this context and paints it at the given alpha, so
  // overlapping parts fade together.
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, alpha / 255.0);
}

Size Canvas::MeasureText(const std::wstring& text, const FontSpec& font, int scale, bool multiLine, int maxWidth) {
  if (text.empty()) return {};
  // A 1 by 1 scratch surface gives Pango a context without a canvas. maxWidth matters only when
  // wrapping; single-line text is measured unbounded.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = MakeLayout(cr, text, font, scale, multiLine, multiLine ? maxWidth : -1, PANGO_ELLIPSIZE_NONE);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return {w, h};
}

}  // namespace tw::ui
