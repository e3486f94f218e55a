#pragma once
// The menu provider of TWZipExtShell: for a selection of local items it adds
// one item, "TollwickZip" with the library's icon, whose submenu holds the
// entries the menu core chooses; a selection with no local item adds
// nothing. Picking an entry hands the selection it was built for to the
// main program, started detached from the file manager.
#include <glib-object.h>

// Registers the type in the file manager's type module (once per load).
void RegisterExplorerCommandType(GTypeModule* module);
// The registered type; G_TYPE_INVALID before.
GType ExplorerCommandType();
