/*
 * Keeps each window's visible, iconic, topmost and stacking values on its record in the shared
 * window table. It also keeps the process-wide foreground, active and focus handles there, and
 * reads and writes all of these only inside the table's lock. Each setter changes state under the
 * lock first and sends the matching message afterwards, outside the lock. A window procedure that
 * calls back into these functions therefore does not run while the lock is held.
 * SetForegroundWindow relies on SetActiveWindow for the activation messages.
 */
#include "platform/win/WindowState.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTable.h"

namespace tw {
namespace {

// Moves one of the process-wide input states to hwnd; returns who had it.
HWND ExchangeState(HWND WindowTable::*field, HWND hwnd) {
  HWND previous = nullptr;
  WindowTable& table = WindowTable::Instance();
  // The read and the write share one hold of the lock, so two callers racing for the same state
  // each see a different previous holder.
  table.Locked([&] {
    previous = table.*field;
    table.*field = hwnd;
  });
  return previous;
}

}  // namespace

bool ShowWindow(HWND hwnd, int command) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  bool wasVisible = false;
  bool nowVisible = false;
  bool wasIconic = false;
  bool nowIconic = false;
  // Old and new flags are captured inside the lock, so the messages below are decided from one
  // consistent snapshot. A message goes only on a real change: for example, SW_MINIMIZE on a
  // hidden, non-iconic window sends WM_SHOWWINDOW with 1, then WM_SIZE with SIZE_MINIMIZED.
  WindowTable::Instance().Locked([&] {
    wasVisible = record->visible;
    wasIconic = record->iconic;
    switch (command) {
      case SW_HIDE:
        record->visible = false;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        record->visible = true;
        record->iconic = true;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        record->visible = true;
        record->iconic = false;
        break;
      default:  // SW_SHOW, SW_SHOWNOACTIVATE and the rest show as they are
        record->visible = true;
        break;
    }
    nowVisible = record->visible;
    nowIconic = record->iconic;
  });
  if (wasVisible != nowVisible) SendMessage(hwnd, WM_SHOWWINDOW, nowVisible ? 1 : 0, 0);
  if (wasIconic != nowIconic) SendMessage(hwnd, WM_SIZE, nowIconic ? SIZE_MINIMIZED : SIZE_RESTORED, 0);
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  bool visible = false;
  // A handle not in the table reads as false. Find takes the lock on its own, and only the field
  // read is done under Locked.
  if (auto record = WindowTable::Instance().Find(hwnd)) WindowTable::Instance().Locked([&] { visible = record->visible; });
  return visible;
}

bool IsIconic(HWND hwnd) {
  bool iconic = false;
  if (auto record = WindowTable::Instance().Find(hwnd)) WindowTable::Instance().Locked([&] { iconic = record->iconic; });
  return iconic;
}

bool IsWindowTopmost(HWND hwnd) {
  bool topmost = false;
  if (auto record = WindowTable::Instance().Find(hwnd)) WindowTable::Instance().Locked([&] { topmost = record->topmost; });
  return topmost;
}

HWND SetActiveWindow(HWND hwnd) {
  // A handle that is not a window fails with null and leaves the active window as it was.
  if (!IsWindow(hwnd)) return nullptr;
  HWND previous = ExchangeState(&WindowTable::active, hwnd);
  // Activating the current window again sends nothing. Otherwise the old window, if any, is told
  // it is inactive, with the new one in lParam. Then the new one is told it is active, with the
  // old one (possibly null) in lParam.
  if (previous != hwnd) {
    if (previous) SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  }
  return previous;
}

bool SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  // The previous foreground window is dropped. The activation messages come from SetActiveWindow,
  // which sends none when the window was already active.
  ExchangeState(&WindowTable::foreground, hwnd);
  SetActiveWindow(hwnd);
  return true;
}

HWND GetForegroundWindow() {
  HWND foreground = nullptr;
  WindowTable::Instance().Locked([&] { foreground = WindowTable::Instance().foreground; });
  return foreground;
}

HWND SetFocus(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  HWND previous = ExchangeState(&WindowTable::focus, hwnd);
  // WM_KILLFOCUS reaches the old window before WM_SETFOCUS reaches the new one, and each gets the
  // other's handle in wParam.
  if (previous != hwnd) {
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND GetFocus() {
  HWND focus = nullptr;
  WindowTable::Instance().Locked([&] { focus = WindowTable::Instance().focus; });
  return focus;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, UINT flags) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  // The counter only grows: with topZOrder at 7, the window gets 8 and every earlier window keeps
  // a lower value.
  WindowTable::Instance().Locked([&] {
    WindowTable& table = WindowTable::Instance();
    // Any other insertAfter, HWND_TOP included, leaves the topmost flag untouched.
    if (insertAfter == HWND_TOPMOST) record->topmost = true;
    if (insertAfter == HWND_NOTOPMOST) record->topmost = false;
    // Every call brings the window to the top of its band.
    record->zOrder = ++table.topZOrder;
  });
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  pos.flags = flags;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

bool IsTopOfZOrder(HWND hwnd) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  bool top = false;
  // The comparison is against the table-wide counter, not the window's band. A topmost window
  // raised before a normal one is not on top by this test.
  WindowTable::Instance().Locked([&] { top = record->zOrder == WindowTable::Instance().topZOrder; });
  return top;
}

bool AttachThreadInput(DWORD attachThread, DWORD toThread, bool) {
  // The attach flag is ignored, so a detach request gets the same answer as an attach.
  return attachThread != toThread && MessageQueue::ThreadHasQueue(attachThread) &&
         MessageQueue::ThreadHasQueue(toThread);
}

}  // namespace tw
