// The module entry points the file manager calls after loading the library:
// check that its extension interface is the one built against, register
// the provider type and list it. The plugin keeps the type; nothing to undo.
#include <gmodule.h>

#include "platform/base/DebugOutput.h"
#include "shellext/thunar/CContextMenuExt.h"

namespace {

GType g_thunarTypes[1];

}  // namespace

extern "C" {

G_MODULE_EXPORT void thunar_extension_initialize(ThunarxProviderPlugin* plugin) {
  if (const gchar* mismatch = thunarx_check_version(THUNARX_MAJOR_VERSION, THUNARX_MINOR_VERSION, THUNARX_MICRO_VERSION)) {
    tw::OutputDebugText(std::string("TWZipExt: not loaded: ") + mismatch + "\n");
    return;
  }
  RegisterContextMenuType(plugin);
  g_thunarTypes[0] = ContextMenuType();
}

G_MODULE_EXPORT void thunar_extension_shutdown(void) {}

G_MODULE_EXPORT void thunar_extension_list_types(const GType** types, gint* count) {
  *types = g_thunarTypes;
  *count = g_thunarTypes[0] == G_TYPE_INVALID ? 0 : 1;
}

}  // extern "C"
