#pragma once
// The tooltip window that lists and pages register for single elements:
// dark, above the element with a pointer arrow, shown at the next tick of
// hovering and hidden after 5 s. Long texts without line feeds are broken
// every 40 characters (WrapTooltipText). Its registrant owns it.
#include "app/ui/windows/STooltipCmn.h"

namespace tw::ui {

class STooltip : public STooltipCmn {
 public:
  STooltip();

 protected:
  std::wstring PrepareText(const std::wstring& text) const override;
  void OnHoverMove(tw::HWND host, tw::ui::Point client) override;
  // Centred over the element, its bottom 2 pixels above the element's top;
  // not held inside the work area.
  void PlaceForShow() override;
};

}  // namespace tw::ui
