#pragma once
// Scroll bar parts drawn from colours: the rail and the thumb, the thumb
// with a colour per state. Tag "scrollbar".
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

class SSkinScrollbar : public ISkin {
 public:
  enum Part { kRail = 0, kThumb = 1 };

  const wchar_t* Kind() const override { return L"scrollbar"; }
  // Draws the thumb in `state`; DrawPart chooses the part.
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  void DrawPart(Canvas& canvas, const Rect& rect, Part part, int state, std::uint8_t alpha = 255) const;
  // Width of a bar at the skin's scale.
  int BarWidth() const { return Px(width100_); }
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;

 private:
  Color rail_{0, 0, 0, 0};
  Color thumb_[4] = {{0xC1, 0xC1, 0xC1, 255}, {0xA8, 0xA8, 0xA8, 255}, {0x78, 0x78, 0x78, 255}, {0xE0, 0xE0, 0xE0, 255}};
  int width100_ = 8;
  int radius100_ = 4;
};

}  // namespace tw::ui
