/*
 * Counts each started and finished file of a run and turns the counts into the result dialog's
 * kind, type and first line.
 */
#include "app/modules/audiovideo/audio/CaRunStats.h"

#include "app/core/files/PathText.h"
#include "app/core/ui/CountText.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

void CaRunStats::CountStarted(const std::wstring& inputPath) {
  const std::wstring extension = GetPathExtension(inputPath);
  if (!extension.empty()) ++startedByExt[extension];
  ++started;
}

void CaRunStats::CountDone(const CaTaskNotify& notice) {
  if (notice.cancelled)
    ++cancelled;
  else if (notice.result != 0)
    ++failed;
  else
    ++succeeded;
}

// No failure with at least one success is a success, even with cancellations. All failed with none
// cancelled is a failure. Mixed results are partial: 3 succeeded, 1 failed and 2 cancelled lists
// all three counts. Failures plus cancellations without a success, or only cancellations, stay
// None.
CaRunSummary MakeRunSummary(const CaRunStats& s) {
  CaRunSummary summary;
  if (s.failed == 0 && s.succeeded > 0) {
    summary.kind = CaSummaryKind::Success;
    summary.type = 0;
  } else if (s.succeeded == 0 && s.cancelled == 0 && s.failed > 0) {
    summary.kind = CaSummaryKind::Failure;
    summary.type = 1;
    summary.line1 = FormatCounts(L"压缩失败: 共%d个文件", {s.failed});
  } else if (s.succeeded > 0 && s.failed > 0) {
    summary.kind = CaSummaryKind::Partial;
    summary.type = 3;
    summary.line1 = s.cancelled > 0
                        ? FormatCounts(L"成功%d个文件，失败%d个文件，用户取消%d个文件", {s.succeeded, s.failed, s.cancelled})
                        : FormatCounts(L"成功%d个文件，失败%d个文件", {s.succeeded, s.failed});
  }
  return summary;
}

}  // namespace tw::modules::audiovideo
