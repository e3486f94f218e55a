/*
 * Maps glyph names to the Glyph enum and draws each glyph as cairo paths inside a square centred
 * in the box. Every point and the line width are fractions of the square's side `s`. The cairo
 * state is saved before drawing and restored after, so the caller's source, line width, cap and
 * join are left as they were.
 */
#include "platform/ui/paint/Glyph.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

// Names match ignoring case.
std::optional<Glyph> ParseGlyph(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, Glyph> kNames[] = {
      {L"play", Glyph::Play}, {L"stop", Glyph::Stop}, {L"again", Glyph::Again}, {L"cross", Glyph::Cross},
      {L"help", Glyph::Help}, {L"up", Glyph::Up},     {L"down", Glyph::Down},   {L"settings", Glyph::Settings}};
  for (const auto& [text, glyph] : kNames) {
    if (IEquals(name, text)) return glyph;
  }
  return std::nullopt;
}

void DrawGlyph(Canvas& canvas, const Rect& box, Glyph glyph, Color color) {
  cairo_t* cr = canvas.Cairo();
  // The glyph lives in a square of half the box's shorter side (a little
  // more for the chevrons, which sit in thin boxes), centred.
  const double side = std::min(box.Width(), box.Height());
  // Example: a 40 x 20 box gives side 20. That makes s = 10 for most glyphs and s = 16 for Up and
  // Down.
  const double s = glyph == Glyph::Up || glyph == Glyph::Down ? side * 0.8 : side * 0.5;
  const double cx = box.left + box.Width() / 2.0, cy = box.top + box.Height() / 2.0;
  const double x = cx - s / 2, y = cy - s / 2;
  // The line width is a sixth of the square, but never under 1 pixel. For s = 10 it is about 1.67.
  const double line = std::max(1.0, s / 6);
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
  cairo_set_line_width(cr, line);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (glyph) {
    case Glyph::Play:
      // The triangle's left edge is inset by 0.15 s, and its tip touches the right edge on the
      // centre line.
      cairo_move_to(cr, x + s * 0.15, y);
      cairo_line_to(cr, x + s, cy);
      cairo_line_to(cr, x + s * 0.15, y + s);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case Glyph::Stop:
      cairo_rectangle(cr, x + s * 0.1, y + s * 0.1, s * 0.8, s * 0.8);
      cairo_fill(cr);
      break;
    case Glyph::Again: {
      // The radius is pulled in by half the line width, so the stroke stays inside the square.
      const double r = s / 2 - line / 2;
      // The arc runs almost a full turn, from just past the top round to just before it, leaving a
      // gap at the top.
      cairo_arc(cr, cx, cy, r, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.2);
      cairo_stroke(cr);
      // The arrow head at the arc's end, pointing along it.
      const double a = 3 * M_PI / 2 - 0.2, hx = cx + r * std::cos(a), hy = cy + r * std::sin(a);
      // The head is a filled triangle pointing in +x from the point where the arc ends.
      cairo_move_to(cr, hx + s * 0.35, hy);
      cairo_line_to(cr, hx - s * 0.05, hy - s * 0.22);
      cairo_line_to(cr, hx - s * 0.05, hy + s * 0.22);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case Glyph::Cross:
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + s, y + s);
      cairo_move_to(cr, x + s, y);
      cairo_line_to(cr, x, y + s);
      cairo_stroke(cr);
      break;
    case Glyph::Help:
      // The hook of the question mark is an arc around 0.3 s down, continued by a line to 0.7 s.
      // The dot sits at 0.98 s, with a radius tied to the line width.
      cairo_arc(cr, cx, y + s * 0.3, s * 0.28, M_PI * 1.05, M_PI * 2.35);
      cairo_line_to(cr, cx, y + s * 0.7);
      cairo_stroke(cr);
      cairo_arc(cr, cx, y + s * 0.98, line * 0.7, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Glyph::Settings:
      for (int i = 0; i < 3; ++i) {
        // The three slider lines lie at 0.1, 0.5 and 0.9 of s. The middle knob sits at 0.7, the
        // outer knobs at 0.3.
        const double ly = y + s * (0.1 + 0.4 * i), knob = x + s * (i == 1 ? 0.7 : 0.3);
        cairo_move_to(cr, x, ly);
        cairo_line_to(cr, x + s, ly);
        cairo_stroke(cr);
        cairo_arc(cr, knob, ly, line * 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      break;
    case Glyph::Up:
    case Glyph::Down: {
      // The tip and the base lie 0.2 s on either side of the centre. Up puts the tip above the
      // centre, Down below it.
      const double tip = glyph == Glyph::Up ? cy - s * 0.2 : cy + s * 0.2;
      const double base = glyph == Glyph::Up ? cy + s * 0.2 : cy - s * 0.2;
      cairo_move_to(cr, cx - s * 0.4, base);
      cairo_line_to(cr, cx, tip);
      cairo_line_to(cr, cx + s * 0.4, base);
      cairo_stroke(cr);
      break;
    }
  }
  cairo_restore(cr);
}

}  // namespace tw::ui
