#pragma once
// The tooltip manager every window base installs in place of the toolkit's
// tooltip: an element's tip goes to the tooltip window registered for that
// element, else to the window's common tooltip (made when first needed).
// Clearing and input go to every registered tooltip.
#include <map>
#include <memory>

#include "app/ui/windows/ITooltipWindow.h"
#include "app/ui/windows/STooltipCmn.h"

namespace tw::ui {

class SMgrTooltip : public tw::ui::IToolTip, public tw::ui::IMessageFilter {
 public:
  explicit SMgrTooltip(tw::ui::SHostWnd& host);
  ~SMgrTooltip() override;

  // Registers (or replaces) the tooltip window of an element; the caller
  // keeps owning it. Null removes the registration.
  void SetWindowTip(tw::ui::SWindow* element, ITooltipWindow* tip);
  STooltipCmn& Common() { return *common_; }

  bool PreTranslateMessage(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void UpdateTip(int elementHandle, const tw::ui::Rect& rect, const std::wstring& text, int scale) override;
  void ClearTip() override;
  void RelayEvent(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  // Key 0 is the common tooltip; the rest are element handles.
  std::vector<ITooltipWindow*> LiveTips();

  tw::ui::SHostWnd& host_;
  std::unique_ptr<STooltipCmn> common_;
  std::map<int, ITooltipWindow*> tips_;
};

}  // namespace tw::ui
