/*
 * Shows the failed-files dialog with the standard translated title and buttons, with a contact
 * action attached.
 */
#include "app/shell/loading/FailedFiles.h"

#include "app/core/ui/UiBridge.h"
#include "app/shell/loading/SDlgFaildFiles.h"
#include "app/ui/dialogs/SupportContact.h"
#include "app/ui/windows/CDlgRecallMgr.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::shell {

void ShowFailedFiles(const std::vector<std::wstring>& names) {
  if (names.empty()) return;
  // The empty message makes the dialog show the count of names.
  SDlgFaildFiles dialog(names, L"", TrText(L"提示"), TrText(L"确认"), TrText(L"联系客服"));
  dialog.SetContactAction(tw::ui::ContactSupport);
  dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
}

}  // namespace tw::shell
