#pragma once
// A filled (optionally rounded and framed) rectangle with one colour per
// state, and optionally a glyph drawn over it ("glyph", "glyphColor",
// "glyph_hover" ... per state). Tags "colorrect" and "roundrect".
#include <optional>

#include "platform/ui/paint/Glyph.h"
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

class SSkinColorRect : public ISkin {
 public:
  const wchar_t* Kind() const override { return L"colorrect"; }
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  int StateCount() const override { return 4; }
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;

 private:
  std::optional<Color> fill_[4];
  std::optional<Color> border_[4];
  std::optional<Glyph> glyph_;
  std::optional<Color> glyphColor_[4];
  int radius100_ = 0;
  int borderWidth100_ = 0;
};

}  // namespace tw::ui
