#include "platform/ui/web/WebKitLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/base/DebugOutput.h"

namespace tw::ui {
namespace {

constexpr const char* kWebKitLibraryName = "libwebkit2gtk-4.1.so.0";

bool webKitDisabledForTest = false;

// The whole table or nothing: a library that lacks one of the functions is
// not used at all (a half-bound engine would fail in the middle of a page).
const WebKitLibrary* LoadWebKit() {
  void* handle = dlopen(kWebKitLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    OutputDebugText("web view: no engine, pages are not shown (" + std::string(why ? why : kWebKitLibraryName) + ")");
    return nullptr;
  }
  static WebKitLibrary library;
  std::string missing;
#define TW_WEBKIT_BIND(name)                                                        \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
  if (!library.name && missing.empty()) missing = #name;
  TW_WEBKIT_FUNCTIONS(TW_WEBKIT_BIND)
#undef TW_WEBKIT_BIND
  if (!missing.empty()) {
    OutputDebugText("web view: no engine, " + std::string(kWebKitLibraryName) + " lacks " + missing);
    // The library stays loaded: GLib types it may have registered cannot go.
    return nullptr;
  }
  return &library;
}

}  // namespace

const WebKitLibrary* WebKitLibrary::Get() {
  if (webKitDisabledForTest) return nullptr;
  static const WebKitLibrary* loaded = LoadWebKit();
  return loaded;
}

void WebKitLibrary::DisableForTest(bool disabled) { webKitDisabledForTest = disabled; }

}  // namespace tw::ui
