#include "app/modules/imagegif/image/ImageRunSummary.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/ui/pages/PageKit.h"

namespace tw::shell {

namespace {

void ShowFirstGoodOutput(const CiImgItemList& list, tw::HWND owner) {
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    const CiImgItem item = list.GetAt(i);
    if (item.resultCode == 0 && !item.outputPath.empty()) {
      SelectInExplorer(owner, item.outputPath);
      return;
    }
  }
}

}  // namespace

void ShowImageRunSummary(ImageRunCounters& c, const CiImgItemList& list, tw::HWND owner,
                         const std::wstring& resultPageUrl, const std::function<void(const std::wstring&)>& openUrl) {
  // Taken first: every way out below leaves the counters at zero, so a
  // stopped run never leaks its numbers into the next one.
  const ImageRunCounters run = c;
  c.Clear();
  if (run.started == 0) return;
  if (run.succeeded > 0) {
    std::wstring line;
    if (run.failed == 0)
      line = FormatWString(TrText(L"成功%d个文件"), run.succeeded);
    else if (run.cancelled > 0)
      line = FormatWString(TrText(L"成功%d个文件，失败%d个文件，用户取消%d个文件"), run.succeeded, run.failed,
                           run.cancelled);
    else
      line = FormatWString(TrText(L"成功%d个文件，失败%d个文件"), run.succeeded, run.failed);
    if (PageTip(line, true) == 1) ShowFirstGoodOutput(list, owner);
    return;
  }
  if (run.cancelled > 0) return;
  if (PageTip(FormatWString(TrText(L"压缩失败: 共%d个文件"), run.failed), true) == 1 && openUrl && !resultPageUrl.empty())
    openUrl(resultPageUrl);
}

}  // namespace tw::shell
