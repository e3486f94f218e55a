#pragma once
// "listboxEx": the toolkit list box with a picture per item ("imageType"
// icon, check or radio), insets of each item ("itemPadding"), a gap between
// items ("interval"), item skins and colours, a rounded clip ("round"), and
// a desired size computed from its content.
#include <optional>

#include "platform/ui/controls/SListBox.h"

namespace tw::ui {

class SListBoxEx : public ui::SListBox {
 public:
  enum ImageType { kIcon = 0, kCheck = 1, kRadio = 2 };

  int GetImageType() const { return imageType_; }
  ui::SkinPtr GetIconSkin() const { return GetSkinByName(iconSkin_); }
  // The skin of the image kind in use; null when there is none.
  ui::SkinPtr GetImageSkin() const;
  int GetIntervalPx() const { return interval_.ToPixels(GetScale()); }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  ui::Size MeasureContent(int widthHint) override;
  void OnPaint(ui::Canvas& canvas) override;
  void DrawItem(ui::Canvas& canvas, int index, const ui::Rect& rect, bool selected, bool hover) override;
  int GetItemPitch() const override { return GetItemHeight() + std::max(0, GetIntervalPx()); }

 private:
  int imageType_ = kIcon;
  std::wstring iconSkin_;
  std::wstring checkSkin_;
  std::wstring radioSkin_;
  std::wstring itemSkin_;
  ui::Dim itemPadding_[4];
  ui::Dim interval_{0, ui::Unit::Dp};
  ui::Dim round_{0, ui::Unit::Dp};
  std::optional<ui::Dim> iconX_, iconY_, textX_, textY_;
  std::optional<ui::Color> colorBkgnd2_;
  std::optional<ui::Color> colorSelBkgnd_;
  std::optional<ui::Color> colorHoverBkgnd_;
  std::optional<ui::Color> colorSelText_;
};

}  // namespace tw::ui
