#include "platform/ui/gtk/GtkWindowSystem.h"

#include <gtk/gtk.h>

#include <mutex>

#include "platform/ui/UiText.h"
#include "platform/ui/gtk/GtkNativeWindow.h"

namespace tw::ui {

std::shared_ptr<GtkWindowSystem> GtkWindowSystem::Open() {
  // Absolute window positions need X11. GDK keeps only the last list it was
  // given and never frees an earlier one: set it once per process.
  static std::once_flag backends;
  std::call_once(backends, [] { gdk_set_allowed_backends("x11"); });
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::make_shared<GtkWindowSystem>();
}

std::unique_ptr<INativeWindow> GtkWindowSystem::CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) {
  return std::make_unique<GtkNativeWindow>(host, params);
}

Rect GtkWindowSystem::WorkArea(Point near) const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, near.x, near.y) : nullptr;
  if (!monitor) return {0, 0, 1920, 1080};
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

int GtkWindowSystem::DpiPercentAt(Point near) const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, near.x, near.y) : nullptr;
  int factor = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  // The font resolution carries fractional desktop scaling (Xft.dpi).
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  if (dpi <= 0) dpi = 96;
  return static_cast<int>(dpi * factor * 100 / 96);
}

void GtkWindowSystem::SetClipboardText(const std::wstring& text) {
  std::string utf8 = Narrow(text);
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
}

std::wstring GtkWindowSystem::GetClipboardText() const {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (!text) return {};
  std::wstring out = Widen(text);
  g_free(text);
  return out;
}

}  // namespace tw::ui
