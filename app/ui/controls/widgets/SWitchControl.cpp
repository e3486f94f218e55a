/*
 * An on/off switch built on the slider bar. Toggle flips the state and either jumps the slider
 * value to its max or min, or starts timer 38, whose ticks move the value by 10 toward that end.
 * Arrive then clears the animating flag and raises EventWBSelChanging. The thumb is placed by the
 * value's share of the range, and the track skin depends on the state. A press inside the content
 * followed by a release toggles; mouse moves are swallowed.
 */
#include "app/ui/controls/widgets/SWitchControl.h"

#include "app/ui/controls/AttrValues.h"

#include <algorithm>

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

ui::AttrResult SWitchControl::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto integer = [&](int& out) {
    // The repaint is asked for before parsing, so it happens even when the value does not parse.
    Invalidate();
    return TakeInt(value, out);
  };
  if (ui::IEquals(name, L"left-margin")) return integer(leftMargin_);
  if (ui::IEquals(name, L"right-margin")) return integer(rightMargin_);
  if (ui::IEquals(name, L"changeTime")) return integer(changeTime_);
  if (ui::IEquals(name, L"bkgndSkinSelect")) return TakeText(value, selectSkin_);
  if (ui::IEquals(name, L"currentState")) {
    // Goes through Toggle, so setting the state may slide the thumb and raises the event; while a
    // slide runs, Toggle ignores it.
    if (ui::ParseBool(value) != state_) Toggle();
    return ui::AttrResult::Ok;
  }
  return SSliderBar::OnAttribute(name, value);
}

UINT SWitchControl::AnimationInterval() const {
  long long range = static_cast<long long>(GetMax()) - GetMin();
  // For range 100, step_ 10 and changeTime 200 this is 1000/200 = 5 ms. The result is capped at
  // 60000, and zero or less becomes kMinTickMs.
  long long ms = changeTime_ > 0 ? range * step_ / changeTime_ : 0;
  return ms <= 0 ? kMinTickMs : static_cast<UINT>(std::min<long long>(ms, 60000));
}

void SWitchControl::Toggle() {
  // Ignored while sliding, so state_ always names the end the thumb is moving to.
  if (animating_) return;
  state_ = !state_;
  // When the timer cannot be set, the state is already flipped and the value jumps straight to the
  // end.
  if (changeTime_ <= 0 || !SetTimer(kAnimationTimer, AnimationInterval())) {
    // Immediate, also when no timer can run (no host yet).
    SetValue(state_ ? GetMax() : GetMin());
    Arrive();
    return;
  }
  animating_ = true;
}

void SWitchControl::Arrive() {
  animating_ = false;
  EventWBSelChanging evt;
  evt.state = state_;
  FireEvent(evt);
  Invalidate();
}

void SWitchControl::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) return;
  // Each tick moves 10 toward the end.
  if (state_) SetValue(GetValue() + 10);
  else SetValue(GetValue() - 10);
  // Arrival is tested with >= and <=, so a step that passes the end still ends the slide.
  bool arrived = state_ ? GetValue() >= GetMax() : GetValue() <= GetMin();
  Invalidate();
  if (!arrived) return;
  KillTimer(kAnimationTimer);
  Arrive();
}

ui::Rect SWitchControl::GetThumbRect() const {
  ui::Rect c = GetContentRect();
  ui::SkinPtr thumb = Skin(L"thumbSkin");
  const int pictureW = thumb ? thumb->GetSkinSize().cx : 0;
  if (pictureW <= 0) {
    // A knob without a picture (a drawn shape, or none) is a square as high
    // as the track less the inset, kept inside the track at both ends.
    c = c.Deflated({kInset, 0, kInset, 0});
  }
  const int thumbW = pictureW > 0 ? pictureW : std::max(0, c.Height() - 2 * kInset);
  long long range = static_cast<long long>(GetMax()) - GetMin();
  // The offset is the value's share of the free width. In a 60 wide area with a 20 wide thumb,
  // value 50 of 0..100 gives 40*50/100 = 20; an empty range gives 0.
  int offset = range > 0 ? static_cast<int>((c.Width() - thumbW) * (static_cast<long long>(GetValue()) - GetMin()) / range) : 0;
  int left = c.left + offset + leftMargin_;
  // The right margin applies only when the value is exactly the max.
  if (GetValue() == GetMax()) left -= rightMargin_;
  // The bottom is kept at least at the top, so the thumb never gets a negative height.
  return {left, c.top + kInset, left + thumbW, std::max(c.top + kInset, c.bottom - kInset)};
}

void SWitchControl::OnPaint(ui::Canvas& canvas) {
  ui::Rect c = GetContentRect();
  // When on, the skin named by "bkgndSkinSelect" is used; when off, the one named by the
  // "bkgndSkin" attribute.
  ui::SkinPtr track = state_ ? GetSkinByName(selectSkin_) : Skin(L"bkgndSkin");
  if (track) {
    // The track uses its skin's height, or the content's when that is 0, and is centred
    // vertically.
    int h = track->GetSkinSize().cy > 0 ? track->GetSkinSize().cy : c.Height();
    int top = c.top + (c.Height() - h) / 2;
    track->Draw(canvas, {c.left, top, c.right, top + h}, 0);
  }
  if (ui::SkinPtr thumb = Skin(L"thumbSkin")) thumb->Draw(canvas, GetThumbRect(), GetSkinState());
}

void SWitchControl::OnLButtonDown(ui::Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  // Only a press inside the content counts toward a toggle.
  if (GetContentRect().Contains(pt)) pressed_ = true;
}

void SWitchControl::OnLButtonUp(ui::Point pt, unsigned keys) {
  SWindow::OnLButtonUp(pt, keys);
  // A release with no press inside the content does nothing; the flag is cleared before Toggle.
  if (!pressed_) return;
  pressed_ = false;
  Toggle();
}

}  // namespace tw::ui
