#pragma once
// The base of every modeless top-level window of the program (the main
// window, toasts, tooltips, masks). Over the toolkit host it adds the
// program's tooltip manager, the scale rules and part windows: WM_COPYDATA,
// WM_COMMAND, WM_TIMER and every message at or above WM_USER that the window
// does not handle itself are offered to the registered parts in order, and
// the first part that marks a message handled ends the offer (the message's
// result is then 0).
//
// WM_INITDIALOG (sent by whoever creates the window, after Create) runs the
// calls held for the UI thread and takes the monitor's scale.
#include <string>

#include "app/ui/windows/WindowBaseCore.h"
#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

class SDlgBaseWnd : public tw::ui::SHostWnd {
 public:
  explicit SDlgBaseWnd(std::wstring layoutName);
  ~SDlgBaseWnd() override;

  void AddPartWindow(tw::ui::SWindow* part) { core_.AddPartWindow(part); }
  void RemovePartWindow(tw::ui::SWindow* part) { core_.RemovePartWindow(part); }
  tw::LRESULT ForwardToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam, bool* handled) {
    return core_.ForwardToParts(msg, wParam, lParam, handled);
  }
  SMgrTooltip* GetTooltipManager() const { return core_.TooltipManager(); }
  // The base handles no event.
  void OnEvent(tw::ui::EventArgs& evt) override { evt.handled = false; }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  // Off for windows that are tooltips themselves.
  bool ownTooltipManager_ = true;
  CWindowBaseCore core_{*this};
};

}  // namespace tw::ui
