#include "app/shell/dialogs/CTipUserPrompt.h"

#include <memory>

#include "app/core/CUiThreadDispatcher.h"
#include "app/shell/dialogs/SDlgTipChina.h"
#include "app/shell/windows/CDlgRecallMgr.h"
#include "platform/win/Messages.h"

namespace {

// A dialog opened off the UI thread gets no owner window at all.
tw::HWND PromptParent() {
  // A window of the UI thread cannot own a dialog of another thread.
  if (tw::GetCurrentThreadId() != CUiThreadDispatcher::Instance().UiThreadId()) return nullptr;
  return CDlgRecallMgr::Instance().GetParentWindow();
}

}  // namespace

// Returns DoModal's result unchanged, so the caller learns from it which button closed the tip.
int CTipUserPrompt::ShowTip(const TipRequest& tip) {
  SDlgTipChina dlg(tip.title, tip.okText, tip.cancelText);
  for (const auto& line : tip.lines) dlg.AddText(line);
  return dlg.DoModal(PromptParent());
}

// Gives the message box the caption as its title, a translated OK text and an empty cancel text,
// then waits modally like a tip.
void CTipUserPrompt::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
  SDlgTipChina dlg(caption, TrText(L"确定"), L"");
  dlg.AddText(text);
  dlg.DoModal(PromptParent());
}

void InstallTipUserPrompt() { SetUserPrompt(std::make_shared<CTipUserPrompt>()); }
