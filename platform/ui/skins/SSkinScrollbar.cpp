/*
 * Fills scroll-bar parts as rounded rectangles whose corner radius comes from radius100_ through
 * Px. The rail has one colour and the thumb has one colour per state. OnAttribute sets the colours
 * and sizes, and the normal thumb colour accepts two names. Draw only draws the thumb; a caller
 * that needs the rail uses DrawPart with kRail.
 */
#include "platform/ui/skins/SSkinScrollbar.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SSkinScrollbar::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  auto color = [&](Color& out) {
    auto c = ctx.colors ? ctx.colors->Parse(value) : ParseColorLiteral(value);
    if (!c) return AttrResult::Refused;
    out = *c;
    return AttrResult::Ok;
  };
  auto integer = [&](int& out) {
    auto v = ParseInt(value);
    // Width and radius accept 0; only negative or unparsable values are refused.
    if (!v || *v < 0) return AttrResult::Refused;
    out = *v;
    return AttrResult::Ok;
  };
  if (IEquals(name, L"railColor")) return color(rail_);
  if (IEquals(name, L"thumbColor") || IEquals(name, L"thumbNormal")) return color(thumb_[0]);
  if (IEquals(name, L"thumbHover")) return color(thumb_[1]);
  if (IEquals(name, L"thumbPushed")) return color(thumb_[2]);
  if (IEquals(name, L"thumbDisable")) return color(thumb_[3]);
  if (IEquals(name, L"width")) return integer(width100_);
  if (IEquals(name, L"radius")) return integer(radius100_);
  return AttrResult::Unknown;
}

void SSkinScrollbar::DrawPart(Canvas& canvas, const Rect& rect, Part part, int state, std::uint8_t alpha) const {
  // States 0 to 3 pick normal, hover, pushed and disabled, and any other state falls back to
  // normal. The rail ignores the state.
  Color c = part == kRail ? rail_ : thumb_[(state >= 0 && state < 4) ? state : 0];
  c.a = static_cast<std::uint8_t>(c.a * alpha / 255);
  canvas.FillRoundRect(rect, Px(radius100_), c);
}

void SSkinScrollbar::Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const {
  DrawPart(canvas, rect, kThumb, state, alpha);
}

std::unique_ptr<ISkin> SSkinScrollbar::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinScrollbar>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
