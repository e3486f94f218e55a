/*
 * Runs a private session bus by starting dbus-daemon and reading its address and pid from its
 * output, then serves a StatusNotifierWatcher object on it through the connection bus_. Incoming
 * calls are dispatched on context_, which a separate thread runs, so OnMethodCall appends to
 * items_ under mutex_ while WaitForItem polls items_ from the test thread. The test's own queries
 * to an item and its dbusmenu go over a second connection, client_, as blocking calls. The
 * destructor stops that thread before freeing the connections, then sends SIGTERM to the daemon.
 */
#include "tests/e2e/FakeTrayHost.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/e2e/E2eSession.h"

namespace e2e {
namespace {

constexpr char kWatcherXml[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

// Blocking call with a 5 second timeout; any error is discarded and yields null, and a non-null
// reply belongs to the caller.
GVariant* Call(GDBusConnection* bus, const std::string& dest, const std::string& path, const char* iface,
               const char* method, GVariant* params, const char* replyType) {
  GError* error = nullptr;
  GVariant* r = g_dbus_connection_call_sync(bus, dest.c_str(), path.c_str(), iface, method, params,
                                            replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE,
                                            5000, nullptr, &error);
  g_clear_error(&error);
  return r;
}

}  // namespace

FakeTrayHost::FakeTrayHost() {
  // Both print options write to the same stream, address first and pid second, which is the order
  // the two getline calls read them in.
  auto out = RunCapture({"/usr/bin/dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
  if (!out) return;
  std::istringstream lines(*out);
  std::string pid;
  std::getline(lines, address_);
  std::getline(lines, pid);
  daemonPid_ = std::atoi(pid.c_str());
  // Without an address nothing else is set up: no thread is started and Ok() stays false, but the
  // destructor still kills the daemon if a pid was read.
  if (address_.empty()) return;

  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // bus_ is created while context_ is the thread default, so its dispatch and the object callbacks
  // run on the loop thread. client_ is created after the pop and is not tied to that loop.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  bus_ = g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, &error);
  g_clear_error(&error);
  if (bus_) {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // The vtable is static because registration keeps a pointer to it; `this` becomes the user
    // data that OnMethodCall casts back.
    static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", info->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(info);
    // Flag 4 is DBUS_NAME_FLAG_DO_NOT_QUEUE, and a reply of 1 means primary owner, so a daemon
    // whose name is already taken leaves watcherOwned_ false.
    GVariant* r = Call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                       g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), "(u)");
    if (r) {
      guint32 result = 0;
      g_variant_get(r, "(u)", &result);
      watcherOwned_ = result == 1;
      g_variant_unref(r);
    }
  }
  g_main_context_pop_thread_default(context_);
  client_ = g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, &error);
  g_clear_error(&error);
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

FakeTrayHost::~FakeTrayHost() {
  // The thread exists only if the constructor got past the address check; the loop must quit
  // before join or join would block.
  if (thread_.joinable()) {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  if (client_) g_object_unref(client_);
  if (bus_) g_object_unref(bus_);
  if (loop_) g_main_loop_unref(loop_);
  if (context_) g_main_context_unref(context_);
  if (daemonPid_ > 0) {
    ::kill(daemonPid_, SIGTERM);
  }
}

void FakeTrayHost::OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                                GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  auto* host = static_cast<FakeTrayHost*>(self);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* what = nullptr;
    g_variant_get(params, "(&s)", &what);
    // An item names its object path, or its bus name with the default path.
    std::pair<std::string, std::string> item{sender, "/StatusNotifierItem"};
    // For example, "/org/x" from sender ":1.5" gives {":1.5", "/org/x"}, and "org.app" gives
    // {"org.app", "/StatusNotifierItem"}.
    if (what && what[0] == '/') {
      item.second = what;
    } else if (what) {
      item.first = what;
    }
    std::lock_guard lock(host->mutex_);
    host->items_.push_back(item);
  }
  // Every method, RegisterStatusNotifierHost included, gets an empty success reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* FakeTrayHost::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                      GError**, gpointer) {
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // Every other property, RegisteredStatusNotifierItems included, reads as an empty list even when
  // items have registered.
  return g_variant_new_strv(nullptr, 0);
}

std::optional<std::pair<std::string, std::string>> FakeTrayHost::WaitForItem(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      // The front item is returned without being removed, so repeated calls return the same first
      // registration.
      if (!items_.empty()) return items_.front();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::optional<std::string> FakeTrayHost::ItemProperty(const std::pair<std::string, std::string>& item,
                                                      const char* name) {
  GVariant* r = Call(client_, item.first, item.second, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), "(v)");
  if (!r) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(r, "(v)", &value);
  std::optional<std::string> out;
  // Values of any other type, such as integers or pixmaps, leave the result empty.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    out = g_variant_get_string(value, nullptr);
  }
  g_variant_unref(value);
  g_variant_unref(r);
  return out;
}

std::string FakeTrayHost::MenuPath(const std::pair<std::string, std::string>& item) {
  return ItemProperty(item, "Menu").value_or("");
}

std::vector<std::pair<int, std::string>> FakeTrayHost::MenuEntries(const std::pair<std::string, std::string>& item) {
  std::vector<std::pair<int, std::string>> out;
  const std::string path = MenuPath(item);
  if (path.empty()) return out;
  // A null-terminated empty array passed as ^as means an empty property filter; parent 0 with
  // depth -1 asks for the whole tree from the root.
  const gchar* none[] = {nullptr};
  GVariant* r = Call(client_, item.first, path, "com.canonical.dbusmenu", "GetLayout",
                     g_variant_new("(ii^as)", 0, -1, none), "(u(ia{sv}av))");
  if (!r) return out;
  // The reply is (revision, layout), and the layout's third field holds the children; only the top
  // level is walked.
  GVariant* layout = g_variant_get_child_value(r, 1);
  GVariant* children = g_variant_get_child_value(layout, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    props = g_variant_get_child_value(child, 1);
    const gchar* label = nullptr;
    // Children without a label, such as separators, are skipped; the borrowed label is copied
    // before props is released.
    if (g_variant_lookup(props, "label", "&s", &label) && label) out.emplace_back(id, label);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(layout);
  g_variant_unref(r);
  return out;
}

bool FakeTrayHost::ClickMenuEntry(const std::pair<std::string, std::string>& item, int id) {
  const std::string path = MenuPath(item);
  if (path.empty()) return false;
  GVariant* r = Call(client_, item.first, path, "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
  if (!r) return false;
  g_variant_unref(r);
  return true;
}

}  // namespace e2e
