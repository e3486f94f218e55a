#include "platform/ui/gtk/GtkWindowSystem.h"

#include <gtk/gtk.h>

#include <mutex>

#include "platform/ui/text/UiText.h"
#include "platform/ui/gtk/GtkNativeWindow.h"
#include "platform/ui/gtk/GtkWorkerWindow.h"
#include "platform/win/Messages.h"

namespace tw::ui {
namespace {

// lParam: the function to run, on the sender's stack (a send waits).
UINT RunCallMessage() {
  static const UINT msg = tw::RegisterWindowMessage(L"TwGtkRunCall");
  return msg;
}

}  // namespace

std::shared_ptr<GtkWindowSystem> GtkWindowSystem::Open() {
  // Absolute window positions need X11. GDK keeps only the last list it was
  // given and never frees an earlier one: set it once per process.
  static std::once_flag backends;
  std::call_once(backends, [] { gdk_set_allowed_backends("x11"); });
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::make_shared<GtkWindowSystem>();
}

GtkWindowSystem::GtkWindowSystem() : gtkThread_(tw::GetCurrentThreadId()) {
  marshal_ = tw::CreateMessageWindow(L"TwGtkMarshal", L"", [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg != RunCallMessage()) return tw::DefWindowProc(hwnd, msg, wParam, lParam);
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
  });
}

GtkWindowSystem::~GtkWindowSystem() {
  if (IsGtkThread()) tw::DestroyWindow(marshal_);
}

bool GtkWindowSystem::IsGtkThread() const { return tw::GetCurrentThreadId() == gtkThread_; }

bool GtkWindowSystem::RunOnGtkThread(const std::function<void()>& fn) const {
  if (IsGtkThread()) {
    fn();
    return true;
  }
  return tw::SendMessage(marshal_, RunCallMessage(), 0, reinterpret_cast<LPARAM>(&fn)) == 1;
}

std::unique_ptr<INativeWindow> GtkWindowSystem::CreateNativeWindow(SHostWnd& host, const NativeWindowParams& params) {
  if (IsGtkThread()) return std::make_unique<GtkNativeWindow>(host, params);
  return std::make_unique<GtkWorkerWindow>(*this, host, params);
}

Rect GtkWindowSystem::WorkArea(Point near) const {
  Rect area{0, 0, 1920, 1080};
  RunOnGtkThread([&] {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, near.x, near.y) : nullptr;
    if (!monitor) return;
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    area = {r.x, r.y, r.x + r.width, r.y + r.height};
  });
  return area;
}

int GtkWindowSystem::DpiPercentAt(Point) const {
  int percent = 100;
  RunOnGtkThread([&] {
    // Only the font resolution counts (fractional desktop scaling, Xft.dpi).
    // A whole-number monitor scale (GDK_SCALE) is GTK's own: it draws every
    // logical pixel as that many device pixels, so counting it here too
    // would scale the windows twice.
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    if (dpi <= 0) dpi = 96;
    percent = static_cast<int>(dpi * 100 / 96);
  });
  return percent;
}

bool GtkWindowSystem::IsComposited() const {
  bool composited = false;
  RunOnGtkThread([&] {
    GdkScreen* screen = gdk_screen_get_default();
    composited = screen && gdk_screen_is_composited(screen);
  });
  return composited;
}

void GtkWindowSystem::SetClipboardText(const std::wstring& text) {
  std::string utf8 = Narrow(text);
  RunOnGtkThread([&] {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
  });
}

std::wstring GtkWindowSystem::GetClipboardText() const {
  std::wstring out;
  RunOnGtkThread([&] {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text) return;
    out = Widen(text);
    g_free(text);
  });
  return out;
}

}  // namespace tw::ui
