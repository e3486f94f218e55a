#pragma once
// One host's GtkWindow, living on the GTK thread. Signal handlers turn GTK
// events into calls of its client; the host's requests (show, bounds,
// topmost, opacity, drags) become GTK calls. The client is the host itself
// when the host lives on the GTK thread, or the GTK side of a
// GtkWorkerWindow when it lives on another thread.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host/IWindowSystem.h"

namespace tw::ui {

// Where a GTK window's events go and where its pixels come from. Called on
// the GTK thread.
class IGtkWindowClient {
 public:
  virtual ~IGtkWindowClient() = default;
  virtual void Paint(cairo_t* cr) = 0;
  virtual void Mouse(UINT msg, Point pt, unsigned keys = 0, int wheelDelta = 0) = 0;
  virtual void Key(UINT msg, UINT keyOrChar, unsigned modifiers = 0) = 0;
  virtual void BoundsChanged(const Rect& screen) = 0;
  virtual void CloseRequested() = 0;
  virtual bool Drop(Point pt, const std::vector<std::string>& paths) = 0;
  // The window got (true) or lost the keyboard focus.
  virtual void FocusChanged(bool in) = 0;
};

class GtkNativeWindow : public INativeWindow {
 public:
  // A window of a host on this (the GTK) thread.
  GtkNativeWindow(SHostWnd& host, const NativeWindowParams& params);
  // A window whose events and painting go through `client`.
  GtkNativeWindow(std::shared_ptr<IGtkWindowClient> client, const NativeWindowParams& params);
  ~GtkNativeWindow() override;

  void Show(bool visible, bool activate) override;
  void ShowMinimized() override;
  void Raise() override;
  void SetBounds(const Rect& screen) override;
  void SetTopmost(bool topmost) override;
  void SetOpacity(std::uint8_t alpha) override;
  void SetTitle(const std::wstring& title) override;
  void Invalidate() override;
  void BeginMoveDrag(Point screen) override;
  void* NativeHandle() const override { return window_; }

  GtkWidget* Widget() const { return window_; }
  // A "text/uri-list" dropped at a client point: the local paths go to the
  // host. What the drag-data signal does, callable by tests.
  bool DeliverUriList(Point pt, const std::vector<std::string>& uris);

 private:
  void Init(const NativeWindowParams& params);

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* e, gpointer self);
  static void OnCommit(GtkIMContext*, gchar* text, gpointer self);
  static void OnDragData(GtkWidget*, GdkDragContext* ctx, gint x, gint y, GtkSelectionData* data, guint info,
                         guint time, gpointer self);

  std::shared_ptr<IGtkWindowClient> client_;
  GtkWidget* window_ = nullptr;
  GtkIMContext* im_ = nullptr;
  guint32 lastEventTime_ = GDK_CURRENT_TIME;
  int lastButton_ = 1;
  bool settingBounds_ = false;
};

}  // namespace tw::ui
