/*
 * Paints a soft shadow as nested rounded rings whose alpha rises towards the inside. It then
 * paints a body inset by the shadow size and, if set, a one-pixel border. OnAttribute fills the
 * sizes and colours, and the shadow and background colours each accept two names. Draw reads the
 * sizes at the skin's scale through Px.
 */
#include "platform/ui/skins/SSkinShadow.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SSkinShadow::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  auto color = [&]() { return ctx.colors ? ctx.colors->Parse(value) : ParseColorLiteral(value); };
  auto integer = [&](int& out) {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttrResult::Refused;
    out = *v;
    return AttrResult::Ok;
  };
  auto col = [&](Color& out) {
    auto c = color();
    if (!c) return AttrResult::Refused;
    out = *c;
    return AttrResult::Ok;
  };
  if (IEquals(name, L"size")) return integer(size100_);
  if (IEquals(name, L"radius")) return integer(radius100_);
  if (IEquals(name, L"color") || IEquals(name, L"shadowColor")) return col(shadow_);
  if (IEquals(name, L"bkColor") || IEquals(name, L"colorBkgnd")) return col(fill_);
  if (IEquals(name, L"borderColor")) return col(border_);
  return AttrResult::Unknown;
}

void SSkinShadow::Draw(Canvas& canvas, const Rect& rect, int, std::uint8_t alpha) const {
  int size = Px(size100_);
  double radius = Px(radius100_);
  // Rings of falling alpha approximate a blur without a second surface.
  for (int i = 0; i < size; ++i) {
    Color c = shadow_;
    double t = static_cast<double>(i + 1) / size;  // 0 outside .. 1 at the body
    // The alpha follows a quadratic ramp divided by 3, and each ring is drawn over the previous
    // ones. With a shadow alpha of 64, size 7 and full draw alpha, the innermost ring (t = 1) gets
    // 21 and the outermost (t = 1/7) rounds to 0.
    c.a = static_cast<std::uint8_t>(shadow_.a * t * t * alpha / 255 / 3);
    Rect ring{rect.left + i, rect.top + i, rect.right - i, rect.bottom - i};
    // Outer rings get a larger radius, so the rounded edge widens outward by one pixel per ring.
    canvas.FillRoundRect(ring, radius + (size - i), c);
  }
  // With size 0 no rings are drawn and the body fills the whole rectangle.
  Rect body{rect.left + size, rect.top + size, rect.right - size, rect.bottom - size};
  Color fill = fill_;
  fill.a = static_cast<std::uint8_t>(fill.a * alpha / 255);
  // Save and Restore bracket the operator change, so the border below blends normally.
  canvas.Save();
  // The body replaces the shadow rings under it, so a translucent fill stays translucent.
  cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_SOURCE);
  canvas.FillRoundRect(body, radius, fill);
  canvas.Restore();
  // A border with alpha 0 is skipped, and the border colour is not scaled by the draw alpha.
  if (border_.a) canvas.StrokeRoundRect(body, radius, 1, border_);
}

std::unique_ptr<ISkin> SSkinShadow::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinShadow>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
