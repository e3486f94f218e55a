#pragma once
// Show state, activation, focus and stacking of the layer's windows. The layer
// keeps the state and tells the window's procedure by the Windows messages
// (WM_SHOWWINDOW, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS/WM_KILLFOCUS,
// WM_WINDOWPOSCHANGED, each sent); a toolkit host window turns them into what
// its real window does. Activation and focus are process-wide here: there is
// one input state, not one per thread.
#include "platform/win/WinTypes.h"

namespace tw {

// Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsWindowTopmost(HWND hwnd);

bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Both return the window that had the state before (null on failure).
HWND SetActiveWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// insertAfter is HWND_TOP, HWND_TOPMOST or HWND_NOTOPMOST; the layer keeps no
// geometry, so the position and size are not taken.
bool SetWindowPos(HWND hwnd, HWND insertAfter, UINT flags);
// True when the window is the one SetWindowPos raised last.
bool IsTopOfZOrder(HWND hwnd);

// Input queues are not separate here, so there is nothing to join; succeeds
// for two different threads that both have message queues.
bool AttachThreadInput(DWORD attachThread, DWORD toThread, bool attach);

}  // namespace tw
