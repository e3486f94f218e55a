#include "app/modules/imagegif/image/ImageRunSummary.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/ui/CountText.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/ui/pages/RunSummary.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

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
    // All done shows the face's own text; otherwise the counts.
    std::wstring line;
    if (run.failed > 0 && run.cancelled > 0)
      line = FormatCounts(L"成功%d个文件，失败%d个文件，用户取消%d个文件", {run.succeeded, run.failed, run.cancelled});
    else if (run.failed > 0)
      line = FormatCounts(L"成功%d个文件，失败%d个文件", {run.succeeded, run.failed});
    if (ShowRunResult(run.failed == 0 ? Success : Partial, line) == kDlgEndOk) ShowFirstGoodOutput(list, owner);
    return;
  }
  if (run.cancelled > 0) return;
  if (ShowRunResult(Failure, FormatCounts(L"压缩失败: 共%d个文件", {run.failed})) == kDlgEndOk && openUrl &&
      !resultPageUrl.empty())
    openUrl(resultPageUrl);
}

}  // namespace tw::modules::imagegif
