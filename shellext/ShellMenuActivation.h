#pragma once
// What both file-manager extensions do when an entry is picked: hand the
// selection to the main program (LaunchMainProgram.h), after telling the
// user about the items whose names cannot be handed over.
#include <cstdint>
#include <string>

#include "shellext/LaunchMainProgram.h"
#include "shellext/ShellSelection.h"

// kHrInvalidArg without starting anything when no item can be handed over.
HRESULT ActivateShellCommand(std::int32_t type, const ShellSelection& selection, bool detached,
                             const ShellMessageSink& showMessage);

// The menu's icon, "icons/201.png" in the program's data folder, the file
// the menu's bitmaps are drawn from; empty while the library's path is unknown.
std::string ShellMenuIconFile();

// The message sink of the extensions: a desktop notification with the icon.
void ShowShellMessage(const std::wstring& text, const std::wstring& caption);
