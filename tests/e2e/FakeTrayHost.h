#pragma once
// A desktop tray for end-to-end tests: a private session bus (dbus-daemon)
// with a StatusNotifierWatcher that records the items that register, served
// on a thread of its own, and calls into a registered item's menu.
#include <gio/gio.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

class FakeTrayHost {
 public:
  FakeTrayHost();
  ~FakeTrayHost();
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  // False when the bus or the watcher could not be set up.
  bool Ok() const { return watcherOwned_; }
  const std::string& Address() const { return address_; }
  // The first registered item as {bus name, object path}, waited for.
  std::optional<std::pair<std::string, std::string>> WaitForItem(int timeoutMs);
  // A string property of the item ("Title", "IconName", "Menu" ...).
  std::optional<std::string> ItemProperty(const std::pair<std::string, std::string>& item, const char* name);
  // The menu's entries as {id, label}.
  std::vector<std::pair<int, std::string>> MenuEntries(const std::pair<std::string, std::string>& item);
  // Clicks a menu entry as the tray would.
  bool ClickMenuEntry(const std::pair<std::string, std::string>& item, int id);

 private:
  static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError**, gpointer self);
  std::string MenuPath(const std::pair<std::string, std::string>& item);

  int daemonPid_ = -1;
  std::string address_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;  // served on the thread
  GDBusConnection* client_ = nullptr;  // the test's own calls
  bool watcherOwned_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace e2e
