/*
 * A horizontal slider whose value is clamped into min to max. The thumb centre travels from half a
 * thumb inside the content rect's left edge to half a thumb inside its right. ValueAt maps a point
 * to a value along that travel, and OnPaint maps the value back to an x with the same geometry. A
 * press starts dragging, each move while dragging calls Track, which raises EventSliderPos only
 * when the value changes, and release stops dragging.
 */
#include "platform/ui/controls/SSliderBar.h"

#include <algorithm>

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

void SSliderBar::SetValue(int value) {
  value_ = std::clamp(value, min_, max_);
  Invalidate();
}

void SSliderBar::SetRange(int min, int max) {
  if (max < min) return;
  min_ = min;
  max_ = max;
  SetValue(value_);
}

AttrResult SSliderBar::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto integer = [&](int& out) {
    auto v = ParseInt(value);
    if (!v) return AttrResult::Refused;
    out = *v;
    // Every numeric attribute reclamps the value, so setting min or max pulls the value into the
    // new range.
    SetValue(value_);
    return AttrResult::Ok;
  };
  if (IEquals(name, L"min")) return integer(min_);
  if (IEquals(name, L"max")) return integer(max_);
  if (IEquals(name, L"value")) return integer(value_);
  if (IEquals(name, L"thumbSkin")) {
    thumbSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"posSkin")) {
    posSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"bkgndSkin")) {
    bkgndSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"vertical")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

int SSliderBar::TravelLeft() const { return GetContentRect().left + ThumbSize() / 2; }

int SSliderBar::TravelWidth() const { return std::max(0, GetContentRect().Width() - ThumbSize()); }

int SSliderBar::ValueAt(Point pt) const {
  const int travel = TravelWidth();
  if (travel <= 0 || max_ <= min_) return min_;
  // The share along the travel is rounded to the nearest value. For example, TravelLeft 10, travel
  // 100 and x 60 give 0.5, which is 5 in the range 0 to 10.
  double share = std::clamp(static_cast<double>(pt.x - TravelLeft()) / travel, 0.0, 1.0);
  return min_ + static_cast<int>(share * (max_ - min_) + 0.5);
}

void SSliderBar::Track(Point pt) {
  int v = ValueAt(pt);
  // No event when the pointer stays on the same value.
  if (v == value_) return;
  SetValue(v);
  EventSliderPos evt;
  evt.pos = value_;
  FireEvent(evt);
}

void SSliderBar::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  // Dragging lasts until the button is released, so moves outside the slider still track.
  dragging_ = true;
  Track(pt);
}

void SSliderBar::OnMouseMove(Point pt, unsigned) {
  if (dragging_) Track(pt);
}

void SSliderBar::OnLButtonUp(Point pt, unsigned keys) {
  dragging_ = false;
  SWindow::OnLButtonUp(pt, keys);
}

void SSliderBar::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  Rect c = GetContentRect();
  int railH = std::max(2, ScalePx(4));
  Rect rail{c.left, c.top + (c.Height() - railH) / 2, c.right, c.top + (c.Height() + railH) / 2};
  // The same mapping as ValueAt, run backwards, truncated in 64-bit arithmetic.
  int x = TravelLeft() +
          (max_ > min_ ? static_cast<int>(static_cast<long long>(TravelWidth()) * (value_ - min_) / (max_ - min_)) : 0);
  if (SkinPtr bk = GetSkinByName(bkgndSkin_)) bk->Draw(canvas, rail, 0);
  else canvas.FillRoundRect(rail, railH / 2.0, Color{0xE5, 0xE5, 0xE5, 255});
  Rect done{rail.left, rail.top, x, rail.bottom};
  if (SkinPtr pos = GetSkinByName(posSkin_)) pos->Draw(canvas, done, 0);
  else canvas.FillRoundRect(done, railH / 2.0, Color{0x01, 0x7F, 0xFF, 255});
  const int t = ThumbSize();
  // The thumb is a ThumbSize square centred on x and on the content rect's middle.
  Rect thumb{x - t / 2, c.top + (c.Height() - t) / 2, x - t / 2 + t, c.top + (c.Height() - t) / 2 + t};
  if (SkinPtr skin = GetSkinByName(thumbSkin_)) {
    skin->Draw(canvas, thumb, GetSkinState());
  } else {
    canvas.FillEllipse(thumb, Color{0x01, 0x7F, 0xFF, 255});
    canvas.FillEllipse(thumb.Deflated({3, 3, 3, 3}), Color{255, 255, 255, 255});
  }
}

}  // namespace tw::ui
