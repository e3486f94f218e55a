#pragma once
// A tooltip window the tooltip manager routes to: the toolkit's tooltip
// operations plus a look at the host's input first. Live tooltip windows
// are listed, so a manager never calls one whose owner already freed it.
#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

class ITooltipWindow : public tw::ui::IToolTip {
 public:
  ITooltipWindow();
  ~ITooltipWindow() override;
  ITooltipWindow(const ITooltipWindow&) = delete;
  ITooltipWindow& operator=(const ITooltipWindow&) = delete;

  // True takes the message away from the host's elements.
  virtual bool PreTranslateMessage(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) = 0;

  static bool IsAlive(const ITooltipWindow* tip);
};

}  // namespace tw::ui
