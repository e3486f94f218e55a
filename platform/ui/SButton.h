#pragma once
// "button": a skin with states and a centred text; "accel" names the key
// that presses it. "imgbtn" is the same without a default text layout.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SButton : public SWindow {
 public:
  SButton();
  const std::wstring& GetAccel() const { return accel_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;

 private:
  std::wstring accel_;
};

class SImageButton : public SButton {};

}  // namespace tw::ui
