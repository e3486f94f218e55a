#pragma once
// Showing folders and files in the desktop's file manager. The owner window
// has no meaning for the desktop's handlers; it is kept for callers.
#include <chrono>
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::core {

// Opens an existing folder with the desktop's default handler. A missing
// folder is created with its parents and not opened; when that fails the
// user is told with a tip. False when the folder could not be opened or made.
bool OpenFolderInExplorer(tw::HWND owner, const std::wstring& folder);
// Opens an http or https address with the desktop's default handler; false
// for another address or on failure.
bool OpenWebPage(const std::wstring& url);
// Shows the file selected in the file manager (its D-Bus ShowItems), else
// opens the file's folder. Returns at once from any thread: the request runs
// on the loop of GLib's default context (the GTK thread) without blocking it.
void SelectInExplorer(tw::HWND owner, const std::wstring& path);
// On the GTK thread after its loop has ended: runs GLib's default context
// until the requests above have finished, at most `limit`. False when some
// were still under way.
bool FinishDesktopRequests(std::chrono::milliseconds limit);

}  // namespace tw::core
