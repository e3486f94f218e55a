#include "shellext/ShellNotification.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <memory>

#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

namespace {

struct Message {
  std::string caption;
  std::string body;
};

// The host's own toolkit, looked up among what the file manager has loaded:
// the library links none (the two file managers run GTK 3 and GTK 4). The
// calls used here are the same in both versions.
template <typename Fn>
Fn HostFunction(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_DEFAULT, name));
}

void CloseDialog(GObject* dialog, int, gpointer) {
  // GTK 4 closes a window with gtk_window_destroy, GTK 3 with gtk_widget_destroy.
  auto destroy = HostFunction<void (*)(GObject*)>("gtk_window_destroy");
  if (!destroy) destroy = HostFunction<void (*)(GObject*)>("gtk_widget_destroy");
  if (destroy) destroy(dialog);
}

// A message box of the host's toolkit, for a desktop without a notification
// service; false when the host runs no toolkit.
bool ShowInHostDialog(const Message& message) {
  using NewDialog = GObject* (*)(void* parent, int flags, int type, int buttons, const char* format, ...);
  constexpr int kWarning = 1;  // GTK_MESSAGE_WARNING
  constexpr int kOk = 1;       // GTK_BUTTONS_OK
  const auto newDialog = HostFunction<NewDialog>("gtk_message_dialog_new");
  const auto setTitle = HostFunction<void (*)(GObject*, const char*)>("gtk_window_set_title");
  const auto present = HostFunction<void (*)(GObject*)>("gtk_window_present");
  if (!newDialog || !setTitle || !present) return false;
  GObject* dialog = newDialog(nullptr, 0, kWarning, kOk, "%s", message.body.c_str());
  if (!dialog) return false;
  setTitle(dialog, message.caption.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(CloseDialog), nullptr);
  present(dialog);
  return true;
}

void ShowWithoutNotification(const Message& message) {
  if (!ShowInHostDialog(message)) tw::OutputDebugText("shell extension: the message could not be shown\n");
}

void OnNotified(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Message> message(static_cast<Message*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    tw::OutputDebugText(std::string("shell extension: the notification was not shown: ") + error->message + "\n");
    g_error_free(error);
    ShowWithoutNotification(*message);
  }
}

}  // namespace

void NotifyShellMessage(const std::wstring& text, const std::wstring& caption, const std::string& iconPath) {
  tw::OutputDebugText(L"shell extension: " + caption + L": " + text + L"\n");
  // D-Bus strings must be UTF-8; the lossy form never fails.
  auto message = std::make_unique<Message>(Message{tw::WideToUtf8Lossy(caption), tw::WideToUtf8Lossy(text)});
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    tw::OutputDebugText(std::string("shell extension: no session bus: ") + (error ? error->message : "") + "\n");
    if (error) g_error_free(error);
    ShowWithoutNotification(*message);
    return;
  }
  const std::string& summary = message->caption;
  const std::string& body = message->body;
  const std::string icon = g_utf8_validate(iconPath.c_str(), -1, nullptr) ? iconPath : std::string();
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susss@as@a{sv}i)", "TollwickZip", 0u, icon.c_str(), summary.c_str(),
                                       body.c_str(), g_variant_new_strv(nullptr, 0),
                                       g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), -1),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnNotified, message.release());
  g_object_unref(bus);
}
