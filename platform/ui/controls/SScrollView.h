#pragma once
// "scrollview": children laid out on a view of "viewSize" (width and height;
// -1 takes the client's), moved by a vertical scroll position; the wheel
// scrolls, and a thin bar ("sbSkin", a scroll-bar skin) at the client's
// right edge shows where the view is when it is taller than the client.
// With "fitChildren" the view is as tall as its children need, and never
// shorter than the client: a panel that scrolls only when it runs out of room.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SScrollView : public SWindow {
 public:
  int GetScrollPos() const { return scrollY_; }
  void SetScrollPos(int pos);
  Size GetViewSize() const;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void LayoutChildren(const Rect& area) override;
  bool OnMouseWheel(Point pt, int delta) override;
  void OnPaint(Canvas& canvas) override;
  Size MeasureContent(int widthHint) override;

 private:
  int MaxScroll() const;
  Dim viewW_{-1, Unit::Px};
  Dim viewH_{-1, Unit::Px};
  bool fitChildren_ = false;
  int childrenHeight_ = 0;  // what the children need, with "fitChildren"
  int scrollY_ = 0;
  std::wstring sbSkin_;
};

}  // namespace tw::ui
