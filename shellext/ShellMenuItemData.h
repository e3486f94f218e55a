#pragma once
// What a menu item of either file manager carries from the menu to the pick:
// its command and a copy of the host's file infos, read again when it is
// picked (a file renamed or removed since is handed over as it is now, and
// the main program reports what it cannot find).
#include <gio/gio.h>

#include <cstdint>

#include "shellext/ShellSelection.h"

// The location of one of the host's file infos (a new reference), or null
// when the object is not one.
using FileInfoLocation = GFile* (*)(gpointer fileInfo);

ShellSelection SelectionOfFileInfos(GList* fileInfos, FileInfoLocation locationOf);

// Takes fileInfosCopy (a list the host's copy function made), released with
// freeList when the item goes.
void AttachShellCommand(GObject* item, std::int32_t type, GList* fileInfosCopy, GDestroyNotify freeList);

// The "activate" handler's work: hands the attached selection to the main
// program (detached: see LaunchMainProgram.h), messages as notifications.
void ActivateAttachedShellCommand(GObject* item, FileInfoLocation locationOf, bool detached);
