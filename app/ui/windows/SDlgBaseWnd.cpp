/*
 * Routes the window's messages. WM_INITDIALOG runs the UI thread's held calls and takes the
 * monitor's scale. Creation and destruction install and remove the tooltip manager around the
 * toolkit's own handling. UM_UITHREAD_CALL goes to the UI thread dispatcher. Any other message is
 * offered to the shared handling and the part windows before the toolkit host sees it.
 */
#include "app/ui/windows/SDlgBaseWnd.h"

#include "app/core/tasks/CUiThreadDispatcher.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/ui/host/UiMessages.h"

using namespace tw::core;

namespace tw::ui {

SDlgBaseWnd::SDlgBaseWnd(std::wstring layoutName) : SHostWnd(std::move(layoutName)) {}

SDlgBaseWnd::~SDlgBaseWnd() {
  // The window goes before the manager it uses.
  DestroyWindow();
}

tw::LRESULT SDlgBaseWnd::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  using namespace tw;
  switch (msg) {
    case WM_INITDIALOG:
      CUiThreadDispatcher::Instance().FlushPending();
      core_.ApplyMonitorScale();
      SetMsgHandled(false);
      return 0;
    case WM_CREATE: {
      // The toolkit host is created first; the manager is installed only after that, and not at
      // all while ownTooltipManager_ is false.
      LRESULT r = SHostWnd::ProcessWindowMessage(msg, wParam, lParam);
      if (ownTooltipManager_) core_.InstallTooltipManager();
      return r;
    }
    case WM_DESTROY:
      // The manager is removed before the toolkit tears the host down.
      core_.RemoveTooltipManager();
      return SHostWnd::ProcessWindowMessage(msg, wParam, lParam);
    case UM_UITHREAD_CALL:
      return CUiThreadDispatcher::Instance().OnUiThreadCall(GetHwnd(), wParam, lParam);
    default:
      break;
  }
  // A message taken by the shared handling or by a part returns 0 and never reaches the toolkit
  // host.
  if (core_.OnSharedMessage(msg, wParam, lParam) || core_.OfferToParts(msg, wParam, lParam)) return 0;
  return SHostWnd::ProcessWindowMessage(msg, wParam, lParam);
}

}  // namespace tw::ui
