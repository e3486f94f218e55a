#pragma once
// A line across (or, with "vertical", down) the middle of its rectangle.
// Tag "divider".
#include "platform/ui/skins/ISkin.h"

namespace tw::ui {

class SSkinDivider : public ISkin {
 public:
  const wchar_t* Kind() const override { return L"divider"; }
  void Draw(Canvas& canvas, const Rect& rect, int state, std::uint8_t alpha) const override;
  Size GetSkinSize() const override;
  std::unique_ptr<ISkin> CloneAtScale(int scale) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) override;

 private:
  Color color_{0xE5, 0xE5, 0xE5, 255};
  int size100_ = 1;
  bool vertical_ = false;
};

}  // namespace tw::ui
