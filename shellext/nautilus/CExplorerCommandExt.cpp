/*
 * Nautilus menu provider. The type is registered in the file manager's type module, and
 * InitMenuProvider fills its interface. For a file selection, GetFileItems first reads the local
 * items and checks that this library is registered for the command kind. It then builds one root
 * item whose submenu holds the model's entries. Each entry item carries its command type and its
 * own copy of the file-info list, so activation hands on the selection the menu was built for.
 */
#include "shellext/nautilus/CExplorerCommandExt.h"

#include <gio/gio.h>
// The library's header declares the module entry points without C linkage.
extern "C" {
#include <nautilus-extension.h>
}

#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/ShellCommandType.h"
#include "shellext/ShellMenuActivation.h"
#include "shellext/ShellMenuItemData.h"
#include "shellext/ShellRegistrationCheck.h"

namespace {

struct TwExplorerCommandExt {
  GObject parent;
};
struct TwExplorerCommandExtClass {
  GObjectClass parent;
};

GType g_explorerCommandType = G_TYPE_INVALID;

// Anything that is not a Nautilus file info yields null. That null is how ReadShellSelection's
// null check drops it.
GFile* LocationOf(gpointer info) {
  return NAUTILUS_IS_FILE_INFO(info) ? nautilus_file_info_get_location(NAUTILUS_FILE_INFO(info)) : nullptr;
}

void OnActivate(NautilusMenuItem* item, gpointer) { ActivateAttachedShellCommand(G_OBJECT(item), LocationOf, true); }

// The label is converted lossily to UTF-8. An empty icon name passes null, so the item is drawn
// without an icon.
NautilusMenuItem* NewItem(const std::string& name, const std::wstring& label, const std::string& icon) {
  return nautilus_menu_item_new(name.c_str(), tw::WideToUtf8Lossy(label).c_str(), nullptr,
                                icon.empty() ? nullptr : icon.c_str());
}

GList* GetFileItems(NautilusMenuProvider*, GList* files) {
  const ShellSelection selection = SelectionOfFileInfos(files, LocationOf);
  // With no local item the provider returns an empty list and nothing is added.
  if (selection.menuPaths.empty()) return nullptr;
  // The address of a function in this library resolves the library's own path. The same path feeds
  // the registration check and the model.
  const std::wstring modulePath = ModulePathOf(reinterpret_cast<const void*>(&RegisterExplorerCommandType));
  if (!ShellExtensionRegisteredFor(ShellExtensionKind::kCommand, modulePath)) return nullptr;
  CShellMenuModel model(modulePath);
  std::vector<ShellMenuEntry> entries;
  // A zero result from the model means no root item is shown at all.
  if (model.BuildShellMenu(selection.menuPaths, true, entries) == 0) return nullptr;

  const std::string icon = ShellMenuIconFile();
  NautilusMenu* submenu = nautilus_menu_new();
  for (const ShellMenuEntry& entry : entries) {
    // Names are "TWZipExtShell::" plus the command's verb. The shared icon file is used only for
    // entries whose iconString is non-empty.
    NautilusMenuItem* item =
        NewItem("TWZipExtShell::" + tw::WideToUtf8Lossy(GetShellCommandVerb(entry.type)), entry.title,
                entry.iconString.empty() ? std::string() : icon);
    // The copied list belongs to the item's attached data. The destroy notify frees it with the
    // item, so it outlives this call until the entry is picked.
    AttachShellCommand(G_OBJECT(item), entry.type, nautilus_file_info_list_copy(files),
                       reinterpret_cast<GDestroyNotify>(nautilus_file_info_list_free));
    g_signal_connect(item, "activate", G_CALLBACK(OnActivate), nullptr);
    nautilus_menu_append_item(submenu, item);
    // Drops this function's reference once the submenu holds the item.
    g_object_unref(item);
  }
  NautilusMenuItem* root = NewItem("TWZipExtShell::root", GetShellMenuTitle(), icon);
  nautilus_menu_item_set_submenu(root, submenu);
  g_object_unref(submenu);
  // The root is the only element of the returned list.
  return g_list_append(nullptr, root);
}

// Clicks on a folder's background add no items.
GList* GetBackgroundItems(NautilusMenuProvider*, NautilusFileInfo*) { return nullptr; }

void InitMenuProvider(gpointer iface, gpointer) {
  auto* menu = static_cast<NautilusMenuProviderInterface*>(iface);
  menu->get_file_items = GetFileItems;
  menu->get_background_items = GetBackgroundItems;
}

}  // namespace

// There are no class or instance init functions. The type exists only to carry the menu provider
// interface.
void RegisterExplorerCommandType(GTypeModule* module) {
  static const GTypeInfo info = {sizeof(TwExplorerCommandExtClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 sizeof(TwExplorerCommandExt), 0, nullptr, nullptr};
  g_explorerCommandType =
      g_type_module_register_type(module, G_TYPE_OBJECT, "TWZipExplorerCommandExt", &info, static_cast<GTypeFlags>(0));
  static const GInterfaceInfo menuProvider = {InitMenuProvider, nullptr, nullptr};
  g_type_module_add_interface(module, g_explorerCommandType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProvider);
}

GType ExplorerCommandType() { return g_explorerCommandType; }
