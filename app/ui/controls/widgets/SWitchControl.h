#pragma once
// "switchcontrol": an on/off switch on the slider bar: a click toggles it;
// with "changeTime" above 0 the thumb slides there (timer 38) before
// EventWBSelChanging {state} is raised, otherwise it jumps. A click while the
// thumb slides is ignored.
#include "platform/ui/controls/SSliderBar.h"

namespace tw::ui {

struct EventWBSelChanging : ui::EventArgs {
  EventWBSelChanging() : EventArgs(ui::kEvtSwitchSelectChange, L"on_switch_select_change") {}
  bool state = false;
};

class SWitchControl : public ui::SSliderBar {
 public:
  static constexpr UINT_PTR kAnimationTimer = 38;
  // A zero interval never reaches the timer: it ticks at this instead.
  static constexpr UINT kMinTickMs = 10;
  // Space between the track's edge and the knob.
  static constexpr int kInset = 2;

  bool GetState() const { return state_; }
  bool IsAnimating() const { return animating_; }
  void Toggle();
  ui::Rect GetThumbRect() const;
  // Milliseconds between two steps of the slide.
  UINT AnimationInterval() const;

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(ui::Canvas& canvas) override;
  void OnLButtonDown(ui::Point pt, unsigned keys) override;
  void OnMouseMove(ui::Point, unsigned) override {}
  void OnLButtonUp(ui::Point pt, unsigned keys) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void Arrive();
  ui::SkinPtr Skin(const wchar_t* attr) const { return GetSkinByName(GetAttribute(attr)); }

  std::wstring selectSkin_;
  int leftMargin_ = 0;
  int rightMargin_ = 0;
  int changeTime_ = 0;
  int step_ = 10;
  bool state_ = false;
  bool pressed_ = false;
  bool animating_ = false;
};

}  // namespace tw::ui
