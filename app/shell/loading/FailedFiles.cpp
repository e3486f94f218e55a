#include "app/shell/loading/FailedFiles.h"

#include "app/core/ui/UiBridge.h"
#include "app/shell/loading/SDlgFaildFiles.h"
#include "app/ui/dialogs/SupportContact.h"
#include "app/ui/windows/CDlgRecallMgr.h"

void ShowFailedFiles(const std::vector<std::wstring>& names) {
  if (names.empty()) return;
  SDlgFaildFiles dialog(names, L"", TrText(L"提示"), TrText(L"确认"), TrText(L"联系客服"));
  dialog.SetContactAction(tw::shell::ContactSupport);
  dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
}
