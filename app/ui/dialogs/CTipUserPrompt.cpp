#include "app/ui/dialogs/CTipUserPrompt.h"

#include <memory>

#include "app/ui/dialogs/SDlgTipChina.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {

namespace {

tw::HWND PromptParent() {
  // A window of another thread (the UI thread, for a prompt on a worker)
  // cannot own the dialog.
  tw::HWND parent = CDlgRecallMgr::Instance().GetParentWindow();
  return tw::GetWindowThreadProcessId(parent, nullptr) == tw::GetCurrentThreadId() ? parent : nullptr;
}

}  // namespace

int CTipUserPrompt::ShowTip(const TipRequest& tip) {
  SDlgTipChina dlg(tip.title, tip.okText, tip.cancelText);
  for (const auto& line : tip.lines) dlg.AddText(line);
  return dlg.DoModal(PromptParent());
}

void CTipUserPrompt::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
  SDlgTipChina dlg(caption, TrText(L"确定"), L"");
  dlg.AddText(text);
  dlg.DoModal(PromptParent());
}

void InstallTipUserPrompt() { SetUserPrompt(std::make_shared<CTipUserPrompt>()); }

}  // namespace tw::ui
