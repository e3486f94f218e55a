/*
 * Stores a command type and a copy of the host's file list on a menu item as GObject data. On
 * activation it rebuilds the selection from that list and launches the command. The two keys are
 * what tie AttachShellCommand to ActivateAttachedShellCommand.
 */
#include "shellext/ShellMenuItemData.h"

#include "shellext/ShellMenuActivation.h"

namespace {

constexpr char kCommandKey[] = "twzip-command";
constexpr char kFilesKey[] = "twzip-files";

}  // namespace

ShellSelection SelectionOfFileInfos(GList* fileInfos, FileInfoLocation locationOf) {
  OwnedFiles locations;
  // All locations are gathered first and then read as one selection.
  for (GList* node = fileInfos; node; node = node->next) locations.Add(locationOf(node->data));
  return ReadShellSelection(locations.Files());
}

void AttachShellCommand(GObject* item, std::int32_t type, GList* fileInfosCopy, GDestroyNotify freeList) {
  g_object_set_data(item, kCommandKey, GINT_TO_POINTER(type));
  // The _full form makes GObject call freeList on the list when the item is finalized or the key
  // is set again.
  g_object_set_data_full(item, kFilesKey, fileInfosCopy, freeList);
}

void ActivateAttachedShellCommand(GObject* item, FileInfoLocation locationOf, bool detached) {
  // An item that was never given a command reads as 0, which names no command.
  const auto type = static_cast<std::int32_t>(GPOINTER_TO_INT(g_object_get_data(item, kCommandKey)));
  auto* files = static_cast<GList*>(g_object_get_data(item, kFilesKey));
  ActivateShellCommand(type, SelectionOfFileInfos(files, locationOf), detached, ShowShellMessage);
}
