#pragma once
// The common tooltip of a window: shown under the mouse pointer after
// `showDelay` ms of hovering an element with a tip, hidden after `showTime`
// ms, on a mouse button, or when the pointer leaves the element. Kept inside
// the work area of its monitor. Texts are shown as given: layout texts had
// their "\n" escapes turned into line breaks when the layout was read, and
// texts from files or paths must stay as they are.
#include <string>

#include "app/ui/windows/CWindowClock.h"
#include "app/ui/windows/ITooltipWindow.h"
#include "app/ui/windows/SDlgBaseWnd.h"

namespace tw::ui {

class STooltipCmn : public SDlgBaseWnd, public ITooltipWindow {
 public:
  explicit STooltipCmn(std::wstring layoutName = L"LAYOUTGLOBAL:dlg_tooltip", int showDelay = 300);
  ~STooltipCmn() override;

  // Makes the (hidden) window owned by `owner` when it does not exist yet.
  bool EnsureWindow(tw::HWND owner);

  bool PreTranslateMessage(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void UpdateTip(int elementHandle, const tw::ui::Rect& rect, const std::wstring& text, int scale) override;
  void ClearTip() override;
  void RelayEvent(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

  const std::wstring& GetTipText() const { return text_; }
  int GetTipId() const { return tipId_; }
  int GetShowDelay() const { return showDelay_; }
  int GetShowTime() const { return showTime_; }

 protected:
  // The text as this tooltip shows it.
  virtual std::wstring PrepareText(const std::wstring& text) const { return text; }
  // A mouse move inside the element while hidden: place the window and arm
  // the show timer.
  virtual void OnHoverMove(tw::HWND host, tw::ui::Point client);
  // Moves the window into place just before it shows.
  virtual void PlaceForShow();
  void ShowTip();
  void HideTip();
  tw::ui::Point ToScreen(tw::HWND host, tw::ui::Point client) const;

  std::wstring text_;
  tw::ui::Rect rect_;  // the element, client coordinates of its host
  int tipId_ = 0;
  int showDelay_;
  int showTime_ = 5000;
  tw::HWND hostHwnd_ = nullptr;
  CWindowClock clock_;

 private:
  void OnClock(tw::UINT_PTR id);
};

}  // namespace tw::ui
