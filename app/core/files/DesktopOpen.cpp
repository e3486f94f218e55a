#include "app/core/files/DesktopOpen.h"

#include <gio/gio.h>
#include <memory>
#include <sys/stat.h>

#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/DebugOutput.h"

namespace {

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
struct GUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};

std::unique_ptr<gchar, GFree> FileUri(const std::string& path) {
  return std::unique_ptr<gchar, GFree>(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

bool LaunchUri(const std::string& path) {
  auto uri = FileUri(path);
  if (!uri) return false;
  GError* raw = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
  std::unique_ptr<GError, GErrorFree> error(raw);
  if (!ok && error) tw::OutputDebugText(std::string_view(error->message));
  return ok;
}

bool ShowItem(const std::string& path) {
  auto uri = FileUri(path);
  if (!uri) return false;
  GError* raw = nullptr;
  std::unique_ptr<GDBusConnection, GUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  std::unique_ptr<GError, GErrorFree> error(raw);
  if (!bus) return false;
  const gchar* uris[] = {uri.get(), nullptr};
  raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
  error.reset(raw);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

}  // namespace

bool OpenFolderInExplorer(tw::HWND /*owner*/, const std::wstring& folder) {
  const auto os = ToOsPath(folder);
  struct stat st{};
  if (os && !os->empty() && ::stat(os->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return LaunchUri(*os);
  if (CreateFolderPath(folder)) return false;
  GetUserPrompt()->ShowTip(
      {TrText(L"提示"), {folder, TrText(L"该目录不存在")}, TrText(L"确认"), TrText(L"取消")});
  return false;
}

void SelectInExplorer(tw::HWND /*owner*/, const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty()) return;
  if (ShowItem(*os)) return;
  const auto folder = ToOsPath(GetFolderOf(path));
  if (folder && !folder->empty()) LaunchUri(*folder);
}
