// The tray through libayatana-appindicator3: a StatusNotifierItem with a GTK
// menu. Only used when a tray host is registered on the session bus; without
// one the library would fall back to an XEmbed icon no one shows.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "app/shell/tray/ITrayHost.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

namespace tw::shell {

namespace {

// Asks the bus daemon whether any connection owns the StatusNotifierWatcher name. Any failure,
// whether no session bus, a call error or the timeout, counts as no tray host, and the GError is
// cleared each time.
bool HasTrayHost() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // The call waits at most 1000 ms, and the reply must have the type "(b)".
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
      nullptr, &error);
  bool owned = false;
  if (reply) {
    gboolean has = FALSE;
    g_variant_get(reply, "(b)", &has);
    owned = has;
    g_variant_unref(reply);
  } else {
    g_clear_error(&error);
  }
  // Drops the reference that g_bus_get_sync handed out, whether or not the call succeeded.
  g_object_unref(bus);
  return owned;
}

class AppIndicatorTray : public ITrayHost {
 public:
  explicit AppIndicatorTray(TrayCommandHandler onCommand) : onCommand_(std::move(onCommand)) {
    indicator_ = app_indicator_new("TWZip", "TWZip", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    menu_ = gtk_menu_new();
    // Sinks the floating reference so the tray owns the menu; the destructor destroys it and then
    // drops that reference.
    g_object_ref_sink(menu_);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
  }
  ~AppIndicatorTray() override {
    // The item is marked passive before it is released, so the host stops showing it.
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

  void SetIcon(const std::string& pngPath) override {
    const std::filesystem::path p(pngPath);
    // The indicator looks icons up by name in a theme path: "/r/icons/logo16.png" gives the path
    // "/r/icons" and the name "logo16".
    app_indicator_set_icon_theme_path(indicator_, p.parent_path().c_str());
    app_indicator_set_icon_full(indicator_, p.stem().c_str(), "TollwickZip");
  }
  void SetTip(const std::wstring& tip) override {
    app_indicator_set_title(indicator_, tw::WideToUtf8Lossy(tip).c_str());
  }
  void SetMenu(const std::vector<TrayMenuItem>& items) override {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
    // The old entries are destroyed first, so each SetMenu replaces the menu instead of adding to
    // it.
    for (GList* c = children; c; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    for (const TrayMenuItem& item : items) {
      GtkWidget* entry = gtk_menu_item_new_with_label(tw::WideToUtf8Lossy(item.text).c_str());
      // The command id is stored on the widget as a pointer-sized integer, and OnActivate reads it
      // back.
      g_object_set_data(G_OBJECT(entry), "tw-id", GINT_TO_POINTER(item.id));
      g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), entry);
    }
    // Newly made menu items stay hidden until they are shown.
    gtk_widget_show_all(menu_);
  }

 private:
  static void OnActivate(GtkMenuItem* entry, gpointer self) {
    static_cast<AppIndicatorTray*>(self)->onCommand_(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), "tw-id")));
  }

  TrayCommandHandler onCommand_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace

// Checks the bus before creating the indicator, so callers get null and run without a tray.
std::unique_ptr<ITrayHost> OpenDesktopTray(TrayCommandHandler onCommand) {
  if (!HasTrayHost()) {
    tw::OutputDebugText("tray: no tray host on the session bus; running without a tray icon\n");
    return nullptr;
  }
  return std::make_unique<AppIndicatorTray>(std::move(onCommand));
}

}  // namespace tw::shell
