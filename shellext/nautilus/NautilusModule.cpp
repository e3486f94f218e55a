// The module entry points the file manager calls after loading the library:
// register the provider type, list it, and nothing to undo at the end (the
// type module keeps the types).
#include <gio/gio.h>
#include <gmodule.h>
// The library's header declares the module entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

#include "shellext/nautilus/CExplorerCommandExt.h"

namespace {

GType g_types[1];

}  // namespace

extern "C" {

G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) {
  RegisterExplorerCommandType(module);
  g_types[0] = ExplorerCommandType();
}

G_MODULE_EXPORT void nautilus_module_shutdown(void) {}

G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count) {
  *types = g_types;
  *count = g_types[0] == G_TYPE_INVALID ? 0 : 1;
}

}  // extern "C"
