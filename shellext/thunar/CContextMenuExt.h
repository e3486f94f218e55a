#pragma once
// The menu provider of TWZipExt: the entries the menu core chooses for a
// selection of local items, as a flat list with the library's small icon,
// for a right-click on files and folders and for files dropped with the
// right button (the drop's target plays no part). Picking an entry hands
// the selection to the main program.
#include <gtk/gtk.h>
// Some of the library's headers declare their functions without C linkage.
extern "C" {
#include <thunarx/thunarx.h>
}

// Registers the type through the file manager's plugin (once per load).
void RegisterContextMenuType(ThunarxProviderPlugin* plugin);
// The registered type; G_TYPE_INVALID before.
GType ContextMenuType();
