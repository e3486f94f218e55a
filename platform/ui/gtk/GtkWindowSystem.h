#pragma once
// The GTK 3 windowing system (X11): each host an undecorated GtkWindow that
// paints the host with cairo (RGBA visual for translucent hosts), passes
// mouse, keys and the input method's text to the host, takes file drops
// ("text/uri-list") and moves by caption drags through the window manager.
// GTK runs on GLib's default context, which the message layer's loop drives.
//
// Threads. Every GTK call is made on the thread that opened the system (the
// GTK thread). A host made on another thread (a dialog run by a worker)
// keeps its element tree and modal loop there and gets a GtkWorkerWindow:
// its requests reach the GTK thread as sends to a hidden window of that
// thread (served in every loop it runs, and while it waits in a send or a
// join), and the GTK window's events come back as posts to the worker.
#include <functional>
#include <memory>

#include "platform/ui/host/IWindowSystem.h"

namespace tw::ui {

class GtkWindowSystem : public IWindowSystem {
 public:
  // Null when GTK cannot open the X11 display. The calling thread becomes
  // the GTK thread.
  static std::shared_ptr<GtkWindowSystem> Open();
  GtkWindowSystem();
  ~GtkWindowSystem() override;

  std::unique_ptr<INativeWindow> CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) override;
  Rect WorkArea(Point near) const override;
  int DpiPercentAt(Point near) const override;
  bool IsComposited() const override;
  void SetClipboardText(const std::wstring& text) override;
  std::wstring GetClipboardText() const override;

  bool IsGtkThread() const;
  // Runs fn on the GTK thread and returns once it has run (at once when
  // called there); false when the GTK thread can no longer be reached.
  bool RunOnGtkThread(const std::function<void()>& fn) const;

 private:
  DWORD gtkThread_ = 0;
  HWND marshal_ = nullptr;  // on the GTK thread; runs the functions sent to it
};

}  // namespace tw::ui
