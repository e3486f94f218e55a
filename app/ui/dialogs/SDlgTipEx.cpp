/*
 * Runs the tip dialog modally while it is registered with the dialog registry, so the registry can
 * find and close it during the loop. It is removed once the loop returns, and the loop's end code
 * is returned.
 */
#include "app/ui/dialogs/SDlgTipEx.h"

#include "app/ui/windows/CDlgRecallMgr.h"

namespace tw::ui {

SDlgTipEx::SDlgTipEx(std::wstring title, std::wstring okText, std::wstring cancelText)
    : SDlgTipChina(std::move(title), std::move(okText), std::move(cancelText)) {}

int SDlgTipEx::ShowModal(tw::HWND owner) {
  CDlgRecallMgr::Instance().AddDialog(this, owner);
  int code = RunModalLoop(owner);
  CDlgRecallMgr::Instance().RemoveDialog(this);
  return code;
}

}  // namespace tw::ui
