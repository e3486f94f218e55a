#include "app/ui/pages/RunSummary.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/pages/PageKit.h"

namespace tw::shell {

void ShowRunSummary(tw::HWND main, const RunCounts& c, const wchar_t* mixedKey,
                    const std::function<std::wstring()>& firstOutput) {
  if (c.succeeded > 0 || c.cancelled > 0) {
    if (c.succeeded == 0 && c.failed == 0) return;
    std::wstring text = c.failed == 0 ? FormatWString(TrText(L"成功%d个文件"), c.succeeded)
                                      : FormatWString(TrText(mixedKey), c.succeeded, c.failed);
    if (c.cancelled > 0) text += FormatWString(TrText(L"，用户取消%d个文件"), c.cancelled);
    if (PageTip(text, true, L"前往导出文件夹") == 1) {
      const std::wstring output = firstOutput();
      if (!output.empty()) SelectInExplorer(main, output);
    }
  } else if (c.done > 0) {
    // A stop before any mission began drops them all unreported: nothing to sum up.
    PageTip(FormatWString(TrText(L"压缩失败: 共%d个文件"), c.done));
  }
}

}  // namespace tw::shell
