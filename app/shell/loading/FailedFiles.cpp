#include "app/shell/loading/FailedFiles.h"

#include <mutex>

#include "app/core/ui/UiBridge.h"
#include "app/shell/loading/SDlgFaildFiles.h"
#include "app/ui/windows/CDlgRecallMgr.h"

namespace {

std::mutex gContactMutex;
std::function<void()> gContact;  // guarded by gContactMutex

}  // namespace

void SetFailedFilesContactAction(std::function<void()> action) {
  std::lock_guard lock(gContactMutex);
  gContact = std::move(action);
}

void ShowFailedFiles(const std::vector<std::wstring>& names) {
  if (names.empty()) return;
  SDlgFaildFiles dialog(names, L"", TrText(L"提示"), TrText(L"确认"), TrText(L"联系客服"));
  {
    std::lock_guard lock(gContactMutex);
    dialog.SetContactAction(gContact);
  }
  dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
}
