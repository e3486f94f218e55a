#pragma once
// "iconex": an icon loaded by name at an explicit size ("src2",
// "NAME:size" in unscaled pixels, or a name alone) and loaded again at the
// right size when the window's scale changes.
#include <string>

#include "platform/ui/controls/SIconWnd.h"

namespace tw::ui {

class SCtrlIConEx : public ui::SIconWnd {
 public:
  const ui::ImagePtr& GetIconEx() const { return icon_; }
  int GetKeptSize() const { return size_; }
  // An icon drawn elsewhere (a file type's); repaints only when it changes.
  void SetIconImage(ui::ImagePtr icon);

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  ui::Size MeasureContent(int widthHint) override;
  void OnPaint(ui::Canvas& canvas) override;
  void OnScaleChanged(int scale) override;

 private:
  void Load(int pixels);
  ui::ImagePtr icon_;
  std::wstring name_;
  int size_ = 0;  // unscaled
};

}  // namespace tw::ui
