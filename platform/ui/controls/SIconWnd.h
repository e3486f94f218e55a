#pragma once
// "icon": an icon resource at a size, written "NAME:size" in "src"; drawn
// from the picture of the resource that suits the size at the element's scale.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SIconWnd : public SWindow {
 public:
  const ImagePtr& GetIcon() const { return icon_; }
  int GetIconSize() const { return size_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  void OnScaleChanged(int scale) override;

 private:
  ImagePtr icon_;
  std::wstring name_;
  int size_ = 0;  // at 100 percent
};

}  // namespace tw::ui
