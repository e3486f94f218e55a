/*
 * Draws a rounded rectangle with up to four per-state fill, border and glyph colours; a state with
 * no colour of its own falls back to the normal one. OnAttribute fills the arrays by state name.
 * Draw fills first, then strokes the border, then draws the glyph, folding the caller's alpha into
 * each colour.
 */
#include "platform/ui/skins/SSkinColorRect.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {
namespace {
const wchar_t* const kStateNames[4] = {L"normal", L"hover", L"pushed", L"disable"};

// An out-of-range or unset state falls back to index 0, which may itself be unset; then nothing of
// that kind is drawn.
std::optional<Color> Pick(const std::optional<Color> (&c)[4], int state) {
  if (state >= 0 && state < 4 && c[state]) return c[state];
  return c[0];
}

Color WithAlpha(Color c, std::uint8_t alpha) {
  // Example: a colour alpha of 200 drawn at alpha 128 gives 100.
  c.a = static_cast<std::uint8_t>(c.a * alpha / 255);
  return c;
}
}  // namespace

AttrResult SSkinColorRect::OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  // With a colour table, "@color/" references resolve through it; without one, only literals are
  // accepted.
  auto color = [&]() { return ctx.colors ? ctx.colors->Parse(value) : ParseColorLiteral(value); };
  for (int i = 0; i < 4; ++i) {
    std::wstring borderName = std::wstring(L"border_") + kStateNames[i];
    // Index 0 is "normal", which "color" also names. The same holds for "glyphColor" and
    // "borderColor" below.
    if (IEquals(name, kStateNames[i]) || (i == 0 && IEquals(name, L"color"))) {
      auto c = color();
      if (!c) return AttrResult::Refused;
      fill_[i] = c;
      return AttrResult::Ok;
    }
    if (IEquals(name, std::wstring(L"glyph_") + kStateNames[i]) || (i == 0 && IEquals(name, L"glyphColor"))) {
      auto c = color();
      if (!c) return AttrResult::Refused;
      glyphColor_[i] = c;
      return AttrResult::Ok;
    }
    if (IEquals(name, borderName) || (i == 0 && IEquals(name, L"borderColor"))) {
      auto c = color();
      if (!c) return AttrResult::Refused;
      border_[i] = c;
      return AttrResult::Ok;
    }
  }
  // "disabled" matches no name in the loop, so it is retried as "disable", which sets the fill of
  // state 3.
  if (IEquals(name, L"disabled")) return OnAttribute(L"disable", value, ctx);
  if (IEquals(name, L"glyph")) {
    glyph_ = ParseGlyph(value);
    return glyph_ ? AttrResult::Ok : AttrResult::Refused;
  }
  if (IEquals(name, L"radius") || IEquals(name, L"cornerSize")) {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttrResult::Refused;
    radius100_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"borderWidth") || IEquals(name, L"border")) {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttrResult::Refused;
    borderWidth100_ = *v;
    return AttrResult::Ok;
  }
  // Unknown, unlike Refused, means the name is not a skin attribute at all.
  return AttrResult::Unknown;
}

void SSkinColorRect::Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const {
  double radius = Px(radius100_);
  if (auto c = Pick(fill_, state)) canvas.FillRoundRect(rect, radius, WithAlpha(*c, alpha));
  if (auto b = Pick(border_, state); b && borderWidth100_ > 0) {
    // A border width above zero always draws at least 1 pixel, whatever the scale.
    canvas.StrokeRoundRect(rect, radius, std::max(1, Px(borderWidth100_)), WithAlpha(*b, alpha));
  }
  if (glyph_) {
    if (auto g = Pick(glyphColor_, state)) DrawGlyph(canvas, rect, *glyph_, WithAlpha(*g, alpha));
  }
}

std::unique_ptr<ISkin> SSkinColorRect::CloneAtScale(int scale) const {
  auto copy = std::make_unique<SSkinColorRect>(*this);
  copy->scale_ = scale;
  return copy;
}

}  // namespace tw::ui
