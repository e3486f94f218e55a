/*
 * Polls for a window by class and title, raises or activates a window, and passes a record to
 * another window with a blocking WM_COPYDATA, all through the tw:: message layer. ForceForeground
 * is SetForegroundByAttach plus a Z-order raise. ActivateWindow takes its own path and is the only
 * one that checks the handle first.
 */
#include "app/core/ui/WindowUtil.h"

#include <chrono>
#include <thread>

#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

namespace tw::core {

tw::HWND FindWindowTimeout(const std::wstring& className, const std::wstring& title, unsigned timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (tw::HWND found = tw::FindWindow(className.c_str(), title.c_str())) return found;
    // The time-out is checked only after a look, so every call looks at least once; the steady
    // clock keeps wall-clock changes from shortening or stretching the wait.
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void SetForegroundByAttach(tw::HWND window) {
  tw::ShowWindow(window, tw::SW_SHOW);
  if (tw::IsIconic(window)) tw::SendMessage(window, tw::WM_SYSCOMMAND, tw::SC_RESTORE, 0);
  const tw::DWORD self = tw::GetCurrentThreadId();
  const tw::DWORD foregroundThread = tw::GetWindowThreadProcessId(tw::GetForegroundWindow(), nullptr);
  // When this thread already owns the foreground window there is no other input queue to join.
  if (foregroundThread == self) {
    tw::SetForegroundWindow(window);
    return;
  }
  // Joining the foreground thread's input lets SetForegroundWindow take effect from here. The
  // detach runs only after a successful attach, so a failed attach leaves nothing to undo.
  const bool attached = tw::AttachThreadInput(self, foregroundThread, true);
  tw::SetForegroundWindow(window);
  if (attached) tw::AttachThreadInput(self, foregroundThread, false);
}

void ForceForeground(tw::HWND window) {
  SetForegroundByAttach(window);
  tw::SetWindowPos(window, tw::HWND_TOP, tw::SWP_NOSIZE | tw::SWP_NOMOVE);
}

bool ActivateWindow(tw::HWND window) {
  if (!tw::IsWindow(window)) return false;
  tw::SetActiveWindow(window);
  tw::SetFocus(window);
  if (tw::IsIconic(window)) tw::SendMessage(window, tw::WM_SYSCOMMAND, tw::SC_RESTORE, 0);
  tw::ShowWindow(window, tw::SW_SHOW);
  // Going top-most and straight back lifts the window above every ordinary window without leaving
  // it pinned on top.
  tw::SetWindowPos(window, tw::HWND_TOPMOST, tw::SWP_NOSIZE | tw::SWP_NOMOVE);
  tw::SetWindowPos(window, tw::HWND_NOTOPMOST, tw::SWP_NOSIZE | tw::SWP_NOMOVE);
  tw::SetForegroundWindow(window);
  return true;
}

bool SendCopyDataRecord(const CopyDataWebScript* record, tw::HWND target) {
  if (!target) return false;
  tw::COPYDATASTRUCT data;
  data.dwData = COPYDATA_WEB_SCRIPT;
  data.cbData = kCopyDataWebScriptSize;
  data.lpData = const_cast<CopyDataWebScript*>(record);
  // SendMessage waits for the receiver, and its non-zero reply is what makes the result true.
  return tw::SendMessage(target, tw::WM_COPYDATA, 0, reinterpret_cast<tw::LPARAM>(&data)) != 0;
}

}  // namespace tw::core
