/*
 * Keeps one replaceable ISystemShutdown behind a mutex and creates it on first use as a logind
 * client. That client calls PowerOff on the system bus over D-Bus. ShutdownComputer fetches the
 * current implementation and asks it to power off; a failure is written to the debug output and
 * reported as false.
 */
#include "app/core/process/SystemShutdown.h"

#include <gio/gio.h>

#include <mutex>

#include "app/core/process/ProcessPrivileges.h"
#include "platform/base/DebugOutput.h"

namespace tw::core {

namespace {

class LogindShutdown : public ISystemShutdown {
 public:
  bool PowerOff() override {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    // Failed logs the error's message, or "?" when none was set, then frees the GError.
    if (!bus) return Failed(error);
    // "interactive": logind may ask the user (polkit); it never forces.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "PowerOff", g_variant_new("(b)", TRUE),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    // The connection reference is released before the reply is checked, so it is released on both
    // outcomes.
    g_object_unref(bus);
    if (!reply) return Failed(error);
    g_variant_unref(reply);
    return true;
  }

 private:
  // Static and always returns false, so each failure path can return its call directly.
  static bool Failed(GError* error) {
    tw::OutputDebugText(std::string("power off refused: ") + (error ? error->message : "?") + "\n");
    if (error) g_error_free(error);
    return false;
  }
};

std::mutex gShutdownMutex;
std::shared_ptr<ISystemShutdown> gShutdown;  // guarded by gShutdownMutex

}  // namespace

void SetSystemShutdown(std::shared_ptr<ISystemShutdown> shutdown) {
  std::lock_guard lock(gShutdownMutex);
  gShutdown = std::move(shutdown);
}

std::shared_ptr<ISystemShutdown> GetSystemShutdown() {
  std::lock_guard lock(gShutdownMutex);
  // Creation happens here rather than at load time, so a null stored by SetSystemShutdown is
  // replaced by a new logind client on the next call.
  if (!gShutdown) gShutdown = std::make_shared<LogindShutdown>();
  // The caller gets its own shared_ptr and can keep using it even if SetSystemShutdown replaces
  // the stored one meanwhile.
  return gShutdown;
}

bool ShutdownComputer() {
  EnableShutdownPrivilege();  // logind checks rights itself; kept for the call order callers expect
  return GetSystemShutdown()->PowerOff();
}

}  // namespace tw::core
