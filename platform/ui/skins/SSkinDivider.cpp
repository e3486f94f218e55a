/*
 * Draws a solid line centred across its rectangle, or down it when vertical_ is set. The line uses
 * color_, and its thickness comes from size100_ through Px. OnAttribute fills the three fields
 * from the skin node. Draw and GetSkinSize read them, and CloneAtScale copies all of them and
 * changes only the scale.
 */
#include "platform/ui/skins/SSkinDivider.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult SSkinDivider::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  if (IEquals(name, L"color")) {
    auto c = ctx.colors ? ctx.colors->Parse(value) : ParseColorLiteral(value);
    if (!c) return AttrResult::Refused;
    color_ = *c;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"size")) {
    auto v = ParseInt(value);
    // A thickness below 1 is refused, so size100_ is always at least 1.
    if (!v || *v < 1) return AttrResult::Refused;
    size100_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"vertical")) {
    vertical_ = ParseBool(value);
    return AttrResult::Ok;
  }
  return AttrResult::Unknown;
}

void SSkinDivider::Draw(Canvas& canvas, const Rect& rect, int, std::uint8_t alpha) const {
  int size = std::max(1, Px(size100_));
  Color c = color_;
  // The skin's own alpha is multiplied by the caller's: a colour alpha of 255 drawn at alpha 128
  // gives 128.
  c.a = static_cast<std::uint8_t>(c.a * alpha / 255);
  if (vertical_) {
    int x = rect.left + (rect.Width() - size) / 2;
    canvas.FillRect({x, rect.top, x + size, rect.bottom}, c);
  } else {
    // The line is centred: a height of 10 with a size of 2 gives y = top + 4.
    int y = rect.top + (rect.Height() - size) / 2;
    canvas.FillRect({rect.left, y, rect.right, y + size}, c);
  }
}

Size SSkinDivider::GetSkinSize() const {
  int size = std::max(1, Px(size100_));
  return vertical_ ? Size{size, 0} : Size{0, size};
}

std::unique_ptr<ISkin> SSkinDivider::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinDivider>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
