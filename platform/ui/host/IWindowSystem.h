#pragma once
// What a host window needs of the windowing system: a native window to show
// its painting, the work area, and the clock of element timers. Two
// implementations: the offscreen one for tests and screenshots (image
// surfaces, a virtual clock, scripted input) and GTK 3 on X11.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiTypes.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

class SHostWnd;

class INativeWindow {
 public:
  virtual ~INativeWindow() = default;
  virtual void Show(bool visible, bool activate) = 0;
  // Shown minimised: mapped, so the desktop lists it (on its task bar), but
  // iconic. Without a window manager to honour that, it simply shows.
  virtual void ShowMinimized() { Show(true, false); }
  // Puts a shown window above the others without activating it.
  virtual void Raise() = 0;
  // Screen rectangle of the whole window.
  virtual void SetBounds(const Rect& screen) = 0;
  virtual void SetTopmost(bool topmost) = 0;
  virtual void SetOpacity(std::uint8_t alpha) = 0;
  virtual void SetTitle(const std::wstring& title) = 0;
  virtual void Invalidate() = 0;
  // The user drags the window by its caption from this screen point.
  virtual void BeginMoveDrag(Point screen) = 0;
  // The windowing system's own handle (a GtkWidget* for GTK), null when
  // there is none. Only the windowing system's thread may use it.
  virtual void* NativeHandle() const { return nullptr; }
};

struct NativeWindowParams {
  bool translucent = false;
  bool toolWindow = false;  // no taskbar entry
  HWND owner = nullptr;
};

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;
  virtual std::unique_ptr<INativeWindow> CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) = 0;
  // The work area of the monitor that holds the point.
  virtual Rect WorkArea(Point near) const = 0;
  // The screen's scale at a point as a percent (logical DPI x 100 / 96);
  // windows take the scale step of it.
  virtual int DpiPercentAt(Point near) const = 0;
  // Whether a compositing manager blends translucent windows over what lies
  // beneath; without one their alpha is ignored and clear pixels show black.
  virtual bool IsComposited() const { return true; }
  // Element timers and the animation timeline run on the system's clock when
  // it is virtual; otherwise on the message layer's timers.
  virtual bool HasVirtualClock() const { return false; }
  virtual std::int64_t NowMs() const { return 0; }
  virtual void AddClockClient(SHostWnd*) {}
  // The clipboard's text.
  virtual void SetClipboardText(const std::wstring& text) = 0;
  virtual std::wstring GetClipboardText() const = 0;
  virtual void RemoveClockClient(SHostWnd*) {}
};

}  // namespace tw::ui
