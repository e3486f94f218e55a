#pragma once
// What both window bases (the modal dialog base and the window base) add to
// a toolkit host: the list of part windows that are offered the messages the
// window does not handle itself, the program's tooltip manager, and the
// scale rules (monitor scale at initialisation, WM_DPICHANGED, and the
// display-change rule that keeps a window on a smaller screen).
#include <memory>
#include <vector>

#include "platform/ui/host/SHostWnd.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

// Not among the message layer's numbers: the window bases handle it (an
// owner window disabled from another thread receives it posted).
inline constexpr tw::UINT kWmEnable = 0x000A;  // WM_ENABLE

class SMgrTooltip;

class CWindowBaseCore {
 public:
  explicit CWindowBaseCore(tw::ui::SHostWnd& host) : host_(host) {}
  ~CWindowBaseCore();

  // --- part windows (elements, never owned; a destroyed one is skipped) ---
  void AddPartWindow(tw::ui::SWindow* part);
  void RemovePartWindow(tw::ui::SWindow* part);
  // WM_COPYDATA, WM_COMMAND, WM_TIMER (not the toolkit's own element and
  // animation timers) and messages from WM_USER up (not the toolkit's scale
  // message, which the host itself handles).
  static bool IsOfferedToParts(tw::UINT msg, tw::WPARAM wParam);
  // Offers the message to the part windows when it is one they are offered;
  // true when a part took it (the window then answers 0).
  bool OfferToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam);
  // The messages both bases answer alike (display change, DPI change,
  // enabling); true when the message was one of them (the window answers 0).
  bool OnSharedMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam);
  // Sends the message to each part window in order until one marks it
  // handled; `handled` tells whether one did. Always answers 0.
  tw::LRESULT ForwardToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam, bool* handled);

  // --- tooltip manager ---
  // WM_CREATE: the host's tooltip becomes an SMgrTooltip and a message filter.
  void InstallTooltipManager();
  // WM_DESTROY: the manager leaves the host and is released.
  void RemoveTooltipManager();
  SMgrTooltip* TooltipManager() const { return tooltip_.get(); }

  // --- scale ---
  // WM_INITDIALOG: the window takes the scale step of its monitor, its
  // rectangle scaled about its centre.
  void ApplyMonitorScale();
  // WM_DPICHANGED: wParam's high word is the new DPI, lParam the suggested
  // rectangle (may be null).
  void OnDpiChanged(tw::WPARAM wParam, tw::LPARAM lParam);
  // The scale handler's rule: nothing when the scale is the current one;
  // else the tree rescales and the window keeps its size in proportion (at
  // least its layout size) at the rectangle's top-left corner.
  void OnScaleChanged(int scale, const tw::ui::Rect& rect);
  // WM_DISPLAYCHANGE (lParam: the new screen width and height): a window less
  // high than its layout grows back towards its layout size, at most to the
  // screen's.
  void OnDisplayChange(tw::LPARAM lParam);

 private:
  tw::ui::SHostWnd& host_;
  std::vector<int> parts_;  // element handles
  std::shared_ptr<SMgrTooltip> tooltip_;
};

// The scale percent of the monitor that holds the window (logical DPI x 100
// / 96 as the windowing system reports it); 100 for a window that is not a
// toolkit host.
unsigned GetDpiScalePercent(tw::HWND window);

}  // namespace tw::ui
