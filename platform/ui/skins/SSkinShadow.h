#pragma once
// The frame of a translucent window: a soft shadow `size` pixels wide
// around an inner (rounded) rectangle filled with `bkColor`. Tag "shadow".
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

class SSkinShadow : public ISkin {
 public:
  const wchar_t* Kind() const override { return L"shadow"; }
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;

 private:
  int size100_ = 7;
  int radius100_ = 4;
  Color shadow_{0, 0, 0, 0x40};
  Color fill_{255, 255, 255, 255};
  Color border_{0, 0, 0, 0};
};

}  // namespace tw::ui
