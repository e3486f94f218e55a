#pragma once
// Finding, raising and activating windows, and handing a record to a window
// by WM_COPYDATA, over the message layer. Windows are looked up in this
// process; reaching the running instance's main window from another process
// goes through the instance hand-over.
#include <string>

#include "app/core/ui/WindowMessages.h"
#include "platform/win/WinTypes.h"

namespace tw::core {

// Looks for the window now and then every 100 ms until it is found or the
// time-out has passed (0: one look); null when none was found. Blocks.
tw::HWND FindWindowTimeout(const std::wstring& className, const std::wstring& title, unsigned timeoutMs);
// Shows the window, restores it when minimised (WM_SYSCOMMAND SC_RESTORE,
// sent) and makes it the foreground window, attaching to the foreground
// window's thread when that is another thread.
void SetForegroundByAttach(tw::HWND window);
// SetForegroundByAttach, then the top of the Z order.
void ForceForeground(tw::HWND window);
// Brings a window of the program forward: active, focused, restored, shown,
// top-most and then not, foreground. False when the handle is not a window.
bool ActivateWindow(tw::HWND window);
// Sends the record as WM_COPYDATA {COPYDATA_WEB_SCRIPT, 536 bytes}. False for
// a null target; true when the receiver answered non-zero. Synchronous, so
// the record may live on the caller's stack.
bool SendCopyDataRecord(const CopyDataWebScript* record, tw::HWND target);

}  // namespace tw::core
