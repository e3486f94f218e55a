#pragma once
// Hands a selection to the main program: writes a selection list file into
// the data folder's "temp" and starts TWZip from the extension library's own
// folder with two arguments, the command's verb and the list file's name.
// The program is started directly with an argument vector (never through a
// shell), as no child of the host (see DetachedStart.h); the extension never
// deletes the list file once the program runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shellext/ShellResult.h"

// Shows a message to the user (text, caption); the extension supplies it.
using ShellMessageSink = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// detached: the host's form that runs the program hidden from its terminal,
// in a session of its own with its standard streams on /dev/null; otherwise
// the program inherits them. Returns kHrOk once the program was started, and
// kHrInvalidArg for every failure (the list file is then removed).
HRESULT LaunchMainProgram(std::int32_t type, const std::vector<std::wstring>& paths, bool detached,
                          const ShellMessageSink& showMessage);
