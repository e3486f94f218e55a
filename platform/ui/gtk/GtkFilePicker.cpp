#include "platform/ui/gtk/GtkFilePicker.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/text/UiText.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/gtk/GtkWindowSystem.h"
#include "platform/win/ModalLoop.h"

namespace tw::ui {
namespace {

// The chooser stays inside the work area of its owner's monitor (of the
// first monitor without an owner), with room for a window manager's frame:
// GTK's remembered size may be taller than a small screen.
void FitToScreen(GtkWidget* dialog, GtkWindow* parent) {
  GdkDisplay* display = gtk_widget_get_display(dialog);
  GdkWindow* over = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  GdkMonitor* monitor = over ? gdk_display_get_monitor_at_window(display, over) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return;
  GdkGeometry hints{};
  hints.max_width = area.width * 9 / 10;
  hints.max_height = area.height * 9 / 10;
  gtk_window_set_geometry_hints(GTK_WINDOW(dialog), nullptr, &hints, GDK_HINT_MAX_SIZE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), std::min(900, hints.max_width), std::min(640, hints.max_height));
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
}

}  // namespace

std::optional<std::vector<std::string>> GtkFilePicker::Pick(const PickRequest& request) {
  // GTK is called on its own thread only; a worker waits for the answer.
  UiApp* app = UiApp::Current();
  auto* gtk = app ? dynamic_cast<GtkWindowSystem*>(&app->WindowSystem()) : nullptr;
  if (gtk && !gtk->IsGtkThread()) {
    std::optional<std::vector<std::string>> result;
    gtk->RunOnGtkThread([&] { result = PickHere(request); });
    return result;
  }
  return PickHere(request);
}

std::optional<std::vector<std::string>> GtkFilePicker::PickHere(const PickRequest& request) {
  GtkWindow* parent = nullptr;
  if (SHostWnd* owner = SHostWnd::FromHwnd(request.owner)) {
    if (INativeWindow* native = owner->NativeWindow(); native && native->NativeHandle()) {
      parent = GTK_WINDOW(native->NativeHandle());
    }
  }
  GtkFileChooserAction action = request.folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(Narrow(request.title).c_str(), parent, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // A chooser without a folder opens in "Recent", where a typed path is not
  // taken; callers always name one.
  if (!request.startFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.startFolder.c_str());
  FitToScreen(dialog, parent);
  for (const auto& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Narrow(f.name).c_str());
    for (const auto& p : SplitList(f.patterns, L';')) {
      if (!p.empty()) gtk_file_filter_add_pattern(filter, CaseInsensitivePattern(p).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  open_ = dialog;
  closed_ = false;
  gint response = GTK_RESPONSE_NONE;
  {
    // A nested loop of this thread: what is released inside it is deleted after.
    tw::NestedLoopScope nested;
    response = gtk_dialog_run(GTK_DIALOG(dialog));
  }
  open_ = nullptr;
  std::optional<std::vector<std::string>> result;
  if (response == GTK_RESPONSE_ACCEPT && !closed_) {
    result.emplace();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) {
      result->emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  gtk_widget_destroy(dialog);
  return result;
}

void GtkFilePicker::Close() {
  if (!open_) return;
  closed_ = true;
  gtk_dialog_response(GTK_DIALOG(open_), GTK_RESPONSE_CANCEL);
}

}  // namespace tw::ui
