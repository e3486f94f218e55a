#pragma once
// "button": a skin with states and a centred text; "accel" names the key
// that presses it. "imgbtn" is the same without a default text layout.
#include "platform/ui/SWindow.h"

namespace tw::ui {

// The key an accelerator text names: "esc", "enter", a letter or digit
// (upper case); 0 for none.
UINT AccelKeyOf(std::wstring_view accel);

class SButton : public SWindow {
 public:
  SButton();
  const std::wstring& GetAccel() const { return accel_; }
  bool AcceptsAccel(UINT key) const override;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  // A press released over the button is a click: the command event.
  void OnLButtonUp(Point pt, unsigned keys) override;

 private:
  std::wstring accel_;
};

class SImageButton : public SButton {};

}  // namespace tw::ui
