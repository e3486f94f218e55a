#pragma once
// "sliderbar": a value from "min" to "max" chosen by pressing or dragging
// along the bar; each change by the user raises EventSliderPos (17000).
// The thumb's centre travels half a thumb inside either end, so the thumb
// stays whole inside the element at every value.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SSliderBar : public SWindow {
 public:
  int GetValue() const { return value_; }
  void SetValue(int value);
  void SetRange(int min, int max);
  int GetMin() const { return min_; }
  int GetMax() const { return max_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(Canvas& canvas) override;
  void OnLButtonDown(Point pt, unsigned keys) override;
  void OnMouseMove(Point pt, unsigned keys) override;
  void OnLButtonUp(Point pt, unsigned keys) override;
  int ValueAt(Point pt) const;
  void Track(Point pt);
  // The thumb's diameter, and the horizontal span its centre travels.
  int ThumbSize() const { return ScalePx(14); }
  int TravelLeft() const;
  int TravelWidth() const;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  std::wstring thumbSkin_;
  std::wstring posSkin_;
  std::wstring bkgndSkin_;
  bool dragging_ = false;
};

}  // namespace tw::ui
