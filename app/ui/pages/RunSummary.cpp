/*
 * Shows the result dialog that ends a module page's run. ShowRunResult builds the tip face and
 * runs it modal over the window that CDlgRecallMgr names as parent. ShowRunSummary reads the
 * counts, picks the failure, success or partial face and composes its text. It calls firstOutput
 * only after the user presses the counts' button.
 */
#include "app/ui/pages/RunSummary.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/ui/CountText.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/ui/dialogs/SupportContact.h"
#include "app/ui/windows/CDlgRecallMgr.h"

using namespace tw::core;

namespace tw::ui {

int ShowRunResult(SDlgTipHType type, const std::wstring& line) {
  SDlgTipH dialog(type, line, L"", TrText(L"提示"), TrText(L"确认"), TrText(L"取消"));
  return dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
}

void ShowRunSummary(tw::HWND main, const RunCounts& c, const wchar_t* mixedKey,
                    const std::function<std::wstring()>& firstOutput) {
  ActivateWindow(main);
  // With no successes and no cancels, any done mission failed. For example, done 3 gives the
  // failure face with the count 3, and its OK button opens the contact page.
  if (c.succeeded == 0 && c.cancelled == 0) {
    // A stop before any mission began drops them all unreported: nothing to sum up.
    if (c.done == 0) return;
    if (ShowRunResult(Failure, FormatCounts(L"压缩失败: 共%d个文件", {c.done})) == kDlgEndOk) ContactSupport();
    return;
  }
  // Reached only when something succeeded or was cancelled, so succeeded 0 and failed 0 here means
  // every mission was cancelled.
  if (c.succeeded == 0 && c.failed == 0) return;
  std::wstring text = c.failed == 0 ? FormatCounts(L"成功%d个文件", {c.succeeded})
                                    : FormatCounts(mixedKey, {c.succeeded, c.failed});
  if (c.cancelled > 0) text += FormatCounts(L"，用户取消%d个文件", {c.cancelled});
  // The success face needs every done mission to have succeeded. For example, succeeded 2, failed
  // 1 and done 3 shows the partial face with the mixedKey text.
  if (ShowRunResult(c.done == c.succeeded ? Success : Partial, text) == kDlgEndOk) {
    const std::wstring output = firstOutput();
    if (!output.empty()) SelectInExplorer(main, output);
  }
}

}  // namespace tw::ui
