/*
 * Thunar menu provider. It is registered through the plugin, and InitMenuProvider fills its
 * interface. Right-clicks on files and right-button drops both go through MenuItemsFor, while
 * folder-background requests get nothing. Items are built only when the selection has a local item
 * and this library is registered for the context-menu kind. Each item carries its command type and
 * a copy of the file-info list for activation.
 */
#include "shellext/thunar/CContextMenuExt.h"

#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/ShellCommandType.h"
#include "shellext/ShellMenuActivation.h"
#include "shellext/ShellMenuItemData.h"
#include "shellext/ShellRegistrationCheck.h"

namespace {

struct TwContextMenuExt {
  GObject parent;
};
struct TwContextMenuExtClass {
  GObjectClass parent;
};

GType g_contextMenuType = G_TYPE_INVALID;

// Non-Thunar objects yield null, so ReadShellSelection leaves them out.
GFile* MenuLocationOf(gpointer info) {
  return THUNARX_IS_FILE_INFO(info) ? thunarx_file_info_get_location(THUNARX_FILE_INFO(info)) : nullptr;
}

void OnMenuActivate(ThunarxMenuItem* item, gpointer) {
  ActivateAttachedShellCommand(G_OBJECT(item), MenuLocationOf, false);
}

GList* MenuItemsFor(GList* files) {
  const ShellSelection selection = SelectionOfFileInfos(files, MenuLocationOf);
  if (selection.menuPaths.empty()) return nullptr;
  // The model lives for this call only: the entries show the icon file, not
  // the model's bitmaps, which only tell whether the icon can be drawn.
  const std::wstring modulePath = ModulePathOf(reinterpret_cast<const void*>(&RegisterContextMenuType));
  if (!ShellExtensionRegisteredFor(ShellExtensionKind::kContextMenu, modulePath)) return nullptr;
  CShellMenuModel model(modulePath);
  std::vector<ShellMenuEntry> entries;
  // The count returned here is not used. An empty entry list simply leaves the loop with nothing
  // to append, and the result is null.
  model.BuildShellMenu(selection.menuPaths, false, entries);

  const std::string icon = ShellMenuIconFile();
  GList* items = nullptr;
  for (const ShellMenuEntry& entry : entries) {
    // These names use the "TWZipExt::" prefix, kept apart from the Nautilus provider's
    // "TWZipExtShell::".
    const std::string name = "TWZipExt::" + tw::WideToUtf8Lossy(GetShellCommandVerb(entry.type));
    ThunarxMenuItem* item = thunarx_menu_item_new(name.c_str(), tw::WideToUtf8Lossy(entry.title).c_str(), nullptr,
                                                  entry.bitmap && !icon.empty() ? icon.c_str() : nullptr);
    // Each item owns its copy of the list. The destroy notify releases it when the item goes away.
    AttachShellCommand(G_OBJECT(item), entry.type, thunarx_file_info_list_copy(files),
                       reinterpret_cast<GDestroyNotify>(thunarx_file_info_list_free));
    g_signal_connect(item, "activate", G_CALLBACK(OnMenuActivate), nullptr);
    // Items keep entry order. Their references are not dropped here, so they pass to the caller
    // with the list.
    items = g_list_append(items, item);
  }
  return items;
}

GList* GetFileMenuItems(ThunarxMenuProvider*, GtkWidget*, GList* files) { return MenuItemsFor(files); }

GList* GetFolderMenuItems(ThunarxMenuProvider*, GtkWidget*, ThunarxFileInfo*) { return nullptr; }

// For a drop, only the dragged files form the selection.
GList* GetDndMenuItems(ThunarxMenuProvider*, GtkWidget*, ThunarxFileInfo*, GList* files) {
  return MenuItemsFor(files);
}

void InitMenuProvider(gpointer iface, gpointer) {
  auto* menu = static_cast<ThunarxMenuProviderIface*>(iface);
  menu->get_file_menu_items = GetFileMenuItems;
  menu->get_folder_menu_items = GetFolderMenuItems;
  menu->get_dnd_menu_items = GetDndMenuItems;
}

}  // namespace

void RegisterContextMenuType(ThunarxProviderPlugin* plugin) {
  static const GTypeInfo info = {sizeof(TwContextMenuExtClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 sizeof(TwContextMenuExt), 0, nullptr, nullptr};
  g_contextMenuType = thunarx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "TWZipContextMenuExt", &info,
                                                            static_cast<GTypeFlags>(0));
  static const GInterfaceInfo menuProvider = {InitMenuProvider, nullptr, nullptr};
  thunarx_provider_plugin_add_interface(plugin, g_contextMenuType, THUNARX_TYPE_MENU_PROVIDER, &menuProvider);
}

GType ContextMenuType() { return g_contextMenuType; }
