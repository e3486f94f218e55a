/*
 * Maps element handles to tooltip windows, with key 0 for the manager's own common tooltip, and
 * fans the toolkit's tooltip calls out over the map. An update goes to one tooltip. Clearing,
 * relayed input and pre-translation go to every registered tooltip that still exists, and entries
 * whose tooltip was destroyed are dropped as they are met.
 */
#include "app/ui/windows/SMgrTooltip.h"

namespace tw::ui {

SMgrTooltip::SMgrTooltip(tw::ui::SHostWnd& host) : host_(host), common_(std::make_unique<STooltipCmn>()) {
  tips_[0] = common_.get();
}

SMgrTooltip::~SMgrTooltip() {
  // The map is emptied before the common tooltip is freed, so it never holds a freed pointer.
  tips_.clear();
  common_.reset();
}

void SMgrTooltip::SetWindowTip(tw::ui::SWindow* element, ITooltipWindow* tip) {
  if (!element) return;
  if (tip) tips_[element->GetHandle()] = tip;
  else tips_.erase(element->GetHandle());
}

std::vector<ITooltipWindow*> SMgrTooltip::LiveTips() {
  std::vector<ITooltipWindow*> out;
  for (auto it = tips_.begin(); it != tips_.end();) {
    // IsAlive consults the process-wide set of constructed tooltip windows, so a tooltip its owner
    // already destroyed is erased instead of called.
    if (ITooltipWindow::IsAlive(it->second)) {
      out.push_back(it->second);
      ++it;
    } else {
      it = tips_.erase(it);
    }
  }
  return out;
}

bool SMgrTooltip::PreTranslateMessage(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  // The first tooltip that takes the message stops the loop and hides it from the host's elements.
  for (ITooltipWindow* tip : LiveTips()) {
    if (tip->PreTranslateMessage(hwnd, msg, wParam, lParam)) return true;
  }
  return false;
}

void SMgrTooltip::UpdateTip(int elementHandle, const tw::ui::Rect& rect, const std::wstring& text, int scale) {
  auto it = tips_.find(elementHandle);
  // An element with no registered tooltip, or one whose tooltip is gone, falls back to the common
  // tooltip, whose window is created, owned by the host, on first use.
  ITooltipWindow* tip = it != tips_.end() && ITooltipWindow::IsAlive(it->second) ? it->second : common_.get();
  if (tip == common_.get() && !common_->GetHwnd()) common_->EnsureWindow(host_.GetHwnd());
  tip->UpdateTip(elementHandle, rect, text, scale);
}

void SMgrTooltip::ClearTip() {
  for (ITooltipWindow* tip : LiveTips()) tip->ClearTip();
}

void SMgrTooltip::RelayEvent(tw::HWND hwnd, tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  for (ITooltipWindow* tip : LiveTips()) tip->RelayEvent(hwnd, msg, wParam, lParam);
}

}  // namespace tw::ui
