/*
 * Double-clicking the caption maximizes the host window, or restores it when already maximized,
 * but only when the host's "resizable" attribute parses as true.
 */
#include "platform/ui/SCaption.h"

#include "platform/ui/SHostWnd.h"
#include "platform/ui/UiMessages.h"
#include "platform/ui/ValueParse.h"

namespace tw::ui {

void SCaption::OnLButtonDblClk(Point, unsigned) {
  SHostWnd* host = GetHost();
  if (!host) return;
  std::wstring resizable = host->GetHostAttribute(L"resizable");
  if (resizable.empty() || !ParseBool(resizable)) return;
  host->SendMessage(WM_SYSCOMMAND, host->IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
}

}  // namespace tw::ui
