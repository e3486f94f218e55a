#pragma once
// The GTK 3 windowing system (X11): each host an undecorated GtkWindow that
// paints the host with cairo (RGBA visual for translucent hosts), passes
// mouse, keys and the input method's text to the host, takes file drops
// ("text/uri-list") and moves by caption drags through the window manager.
// GTK runs on GLib's default context, which the message layer's loop drives.
#include <memory>

#include "platform/ui/IWindowSystem.h"

namespace tw::ui {

class GtkWindowSystem : public IWindowSystem {
 public:
  // Null when GTK cannot open the X11 display.
  static std::shared_ptr<GtkWindowSystem> Open();

  std::unique_ptr<INativeWindow> CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) override;
  Rect WorkArea(Point near) const override;
  int DpiPercentAt(Point near) const override;
  void SetClipboardText(const std::wstring& text) override;
  std::wstring GetClipboardText() const override;
};

}  // namespace tw::ui
