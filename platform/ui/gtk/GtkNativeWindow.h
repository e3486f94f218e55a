#pragma once
// One host's GtkWindow. Signal handlers turn GTK events into the host's
// Inject... calls; the host's requests (show, bounds, topmost, opacity,
// drags) become GTK calls.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/ui/IWindowSystem.h"

namespace tw::ui {

class GtkNativeWindow : public INativeWindow {
 public:
  GtkNativeWindow(SHostWnd& host, const NativeWindowParams& params);
  ~GtkNativeWindow() override;

  void Show(bool visible, bool activate) override;
  void SetBounds(const Rect& screen) override;
  void SetTopmost(bool topmost) override;
  void SetOpacity(std::uint8_t alpha) override;
  void SetTitle(const std::wstring& title) override;
  void Invalidate() override;
  void BeginMoveDrag(Point screen) override;

  GtkWidget* Widget() const { return window_; }
  // A "text/uri-list" dropped at a client point: the local paths go to the
  // host. What the drag-data signal does, callable by tests.
  bool DeliverUriList(Point pt, const std::vector<std::string>& uris);

 private:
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

  SHostWnd& host_;
  GtkWidget* window_ = nullptr;
  GtkIMContext* im_ = nullptr;
  guint32 lastEventTime_ = GDK_CURRENT_TIME;
  int lastButton_ = 1;
  bool settingBounds_ = false;
};

}  // namespace tw::ui
