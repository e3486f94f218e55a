/*
 * Turns a done/total pair into a fraction and sends it, with a visibility flag, as a
 * launcher-entry Update signal on the session bus, keyed by an application URI built from the
 * desktop id. SetProgress and Clear only set the two fields and then call Emit. Emit gets the
 * session bus on each call, sends both values every time, and releases its reference to the bus
 * afterwards.
 */
#include "platform/ui/host/TaskbarProgress.h"

#include <gio/gio.h>

#include "platform/base/DebugOutput.h"

namespace tw::ui {

TaskbarProgress::TaskbarProgress(std::string desktopId) : appUri_("application://" + std::move(desktopId)) {}

void TaskbarProgress::SetProgress(unsigned long long done, unsigned long long total) {
  // A total of 0 would divide by zero, and done at or past total counts as finished, so the
  // progress is hidden rather than shown at 1.0 or more; 3 of 4 gives 0.75.
  if (total == 0 || done >= total) {
    Clear();
    return;
  }
  visible_ = true;
  value_ = static_cast<double>(done) / static_cast<double>(total);
  Emit();
}

void TaskbarProgress::Clear() {
  visible_ = false;
  value_ = 0;
  Emit();
}

void TaskbarProgress::Emit() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);  // no session bus: no launcher to tell
    return;
  }
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "progress", g_variant_new_double(value_));
  g_variant_builder_add(&props, "{sv}", "progress-visible", g_variant_new_boolean(visible_));
  // A null destination broadcasts the signal, and the builder's entries become the a{sv} part of
  // the (sa{sv}) argument after the URI.
  if (!g_dbus_connection_emit_signal(bus, nullptr, "/com/tollwick/twzip", "com.canonical.Unity.LauncherEntry",
                                     "Update", g_variant_new("(sa{sv})", appUri_.c_str(), &props), &error)) {
    tw::OutputDebugText(std::string("launcher progress: ") + error->message);
    g_clear_error(&error);
  }
  g_object_unref(bus);
}

}  // namespace tw::ui
