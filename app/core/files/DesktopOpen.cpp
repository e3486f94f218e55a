/*
 * Hands paths and web addresses to the desktop through GLib: folders and pages open with the
 * default handler for their URI, while selecting a file runs an asynchronous chain of idle source,
 * session-bus lookup and FileManager1 ShowItems call. Each step owns a heap ShowRequest and falls
 * back to opening the folder when it fails. A global count of live requests lets
 * FinishDesktopRequests drive the default context until every chain has ended.
 */
#include "app/core/files/DesktopOpen.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

namespace tw::core {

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
  // Null when GLib cannot turn the path into a file URI; callers then give up.
  return std::unique_ptr<gchar, GFree>(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

bool LaunchUri(const std::string& path) {
  auto uri = FileUri(path);
  if (!uri) return false;
  GError* raw = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
  // The error is wrapped after the call so it is freed on every return.
  std::unique_ptr<GError, GErrorFree> error(raw);
  if (!ok && error) tw::OutputDebugText(std::string_view(error->message));
  return ok;
}

// "Select in the file manager": its D-Bus ShowItems, else the folder opened.
// Every step is asynchronous and runs on the thread of GLib's default context
// (the GTK thread), whose loop delivers the answers; nothing waits for the bus.
// Requests alive anywhere in their chain, so the program can let them finish
// before it ends.
std::atomic<int> gPendingRequests{0};

struct ShowRequest {
  ShowRequest() { ++gPendingRequests; }
  // Copies are counted too, so the count falls to zero only when the last request of a chain is
  // gone.
  ShowRequest(const ShowRequest& other) : uri(other.uri), folder(other.folder) { ++gPendingRequests; }
  ShowRequest& operator=(const ShowRequest&) = delete;
  ~ShowRequest() { --gPendingRequests; }
  std::string uri;
  std::string folder;
};

void OpenFolderInstead(const ShowRequest& request) {
  if (!request.folder.empty()) LaunchUri(request.folder);
}

void OnShown(GObject* source, GAsyncResult* result, gpointer data) {
  // Taking ownership here frees the request at the end of the chain, whether the file was shown or
  // not.
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  std::unique_ptr<GError, GErrorFree> error(raw);
  if (reply) {
    // A reply means the file manager took the request; nothing more is done.
    g_variant_unref(reply);
    return;
  }
  if (error) tw::OutputDebugText(std::string_view(error->message));
  OpenFolderInstead(*request);
}

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
  GError* raw = nullptr;
  std::unique_ptr<GDBusConnection, GUnref> bus(g_bus_get_finish(result, &raw));
  std::unique_ptr<GError, GErrorFree> error(raw);
  if (!bus) {
    OpenFolderInstead(*request);
    return;
  }
  // The argument is an array holding the one URI plus an empty second string, matching ShowItems'
  // (as, s) signature.
  const gchar* uris[] = {request->uri.c_str(), nullptr};
  // Gives up after 5000 ms; ownership of the request passes to OnShown.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &OnShown, request.release());
}

gboolean StartShow(gpointer data) {
  // The idle source keeps its own request, freed by DeleteShowRequest once the source is removed,
  // so the bus step gets a copy; the copy exists before the original dies, keeping the count above
  // zero.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, &OnBus, new ShowRequest(*static_cast<ShowRequest*>(data)));
  return G_SOURCE_REMOVE;
}

void DeleteShowRequest(gpointer data) { delete static_cast<ShowRequest*>(data); }

}  // namespace

bool OpenFolderInExplorer(tw::HWND /*owner*/, const std::wstring& folder) {
  const auto os = ToOsPath(folder);
  struct stat st{};
  if (os && !os->empty() && ::stat(os->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return LaunchUri(*os);
  if (CreateFolderPath(folder)) return false;
  if (auto prompt = GetUserPrompt()) {
    prompt->ShowTip({TrText(L"提示"), {folder, TrText(L"该目录不存在")}, TrText(L"确认"), TrText(L"取消")});
  }
  return false;
}

void SelectInExplorer(tw::HWND /*owner*/, const std::wstring& path) {
  const auto os = ToOsPath(path);
  if (!os || os->empty()) return;
  auto uri = FileUri(*os);
  if (!uri) return;
  auto request = std::make_unique<ShowRequest>();
  request->uri = uri.get();
  if (const auto folder = ToOsPath(GetFolderOf(path))) request->folder = *folder;
  GSource* source = g_idle_source_new();
  // The request is released to the source, whose destroy callback deletes it whether or not
  // StartShow ever runs.
  g_source_set_callback(source, &StartShow, request.release(), &DeleteShowRequest);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

bool FinishDesktopRequests(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (gPendingRequests.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    // Dispatches without blocking; when nothing was ready it sleeps 5 ms rather than spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return gPendingRequests.load() == 0;
}

bool OpenWebPage(const std::wstring& url) {
  const auto utf8 = tw::WideToUtf8Strict(url);
  // Text that cannot be converted strictly to UTF-8 is refused like any other scheme.
  if (!utf8 || !(utf8->starts_with("https://") || utf8->starts_with("http://"))) return false;
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(utf8->c_str(), nullptr, &error);
  if (!ok) {
    tw::OutputDebugText(std::string("cannot open ") + *utf8 + ": " + (error ? error->message : "?") + "\n");
    g_clear_error(&error);
  }
  return ok;
}

}  // namespace tw::core
