#include "shellext/ShellNotification.h"

#include <gio/gio.h>

#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

namespace {

void OnNotified(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    tw::OutputDebugText(std::string("shell extension: the notification was not shown: ") + error->message + "\n");
    g_error_free(error);
  }
}

}  // namespace

void NotifyShellMessage(const std::wstring& text, const std::wstring& caption, const std::string& iconPath) {
  tw::OutputDebugText(L"shell extension: " + caption + L": " + text + L"\n");
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    tw::OutputDebugText(std::string("shell extension: no session bus: ") + (error ? error->message : "") + "\n");
    if (error) g_error_free(error);
    return;
  }
  // D-Bus strings must be UTF-8; the lossy form never fails.
  const std::string summary = tw::WideToUtf8Lossy(caption);
  const std::string body = tw::WideToUtf8Lossy(text);
  const std::string icon = g_utf8_validate(iconPath.c_str(), -1, nullptr) ? iconPath : std::string();
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susss@as@a{sv}i)", "TollwickZip", 0u, icon.c_str(), summary.c_str(),
                                       body.c_str(), g_variant_new_strv(nullptr, 0),
                                       g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnNotified, nullptr);
  g_object_unref(bus);
}
