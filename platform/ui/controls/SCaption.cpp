/*
 * A double-click on the caption toggles a resizable host between maximised and restored through a
 * system command.
 */
#include "platform/ui/controls/SCaption.h"

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

void SCaption::OnLButtonDblClk(Point, unsigned) {
  SHostWnd* host = GetHost();
  if (!host) return;
  std::wstring resizable = host->GetHostAttribute(L"resizable");
  // A missing or false "resizable" attribute leaves the window alone.
  if (resizable.empty() || !ParseBool(resizable)) return;
  host->SendMessage(WM_SYSCOMMAND, host->IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
}

}  // namespace tw::ui
