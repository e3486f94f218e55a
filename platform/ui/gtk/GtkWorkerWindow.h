#pragma once
// The native window of a host that lives on a thread other than the GTK
// thread. The host's element tree, painting and input handling stay on its
// own thread; only the GtkWindow lives on the GTK thread:
// - requests (show, bounds, title, ...) run there as sends (RunOnGtkThread);
// - the host paints into an image on its own thread, and the GTK window
//   shows the latest one;
// - the GTK window's events are queued and posted back to a message window
//   of the host's thread, which hands them to the host there.
#include <memory>

#include "platform/ui/host/IWindowSystem.h"

namespace tw::ui {

class GtkNativeWindow;
class GtkWindowSystem;

class GtkWorkerWindow : public INativeWindow {
 public:
  // On the host's thread.
  GtkWorkerWindow(GtkWindowSystem& system, SHostWnd& host, const NativeWindowParams& params);
  ~GtkWorkerWindow() override;
  GtkWorkerWindow(const GtkWorkerWindow&) = delete;
  GtkWorkerWindow& operator=(const GtkWorkerWindow&) = delete;

  void Show(bool visible, bool activate) override;
  void ShowMinimized() override;
  void Raise() override;
  void SetBounds(const Rect& screen) override;
  void SetTopmost(bool topmost) override;
  void SetOpacity(std::uint8_t alpha) override;
  void SetTitle(const std::wstring& title) override;
  void Invalidate() override;
  void BeginMoveDrag(Point screen) override;
  // The GtkWindow; for the GTK thread only.
  void* NativeHandle() const override { return widget_; }

  // The GTK thread's half; for tests, on the GTK thread only.
  GtkNativeWindow* GtkSide() const { return gtk_; }

  struct Link;

 private:
  void DeliverEvents();
  void Paint();

  GtkWindowSystem& system_;
  SHostWnd& host_;
  std::shared_ptr<Link> link_;
  GtkNativeWindow* gtk_ = nullptr;  // made, used and destroyed on the GTK thread
  void* widget_ = nullptr;
  HWND relay_ = nullptr;  // on the host's thread: receives the events and paints
  bool paintQueued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw::ui
