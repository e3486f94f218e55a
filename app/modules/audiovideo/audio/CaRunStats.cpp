#include "app/modules/audiovideo/audio/CaRunStats.h"

#include "platform/base/WideFormat.h"

namespace tw::shell {

CaSummary SummaryOf(const CaRunStats& s, std::wstring (*translate)(const std::wstring&)) {
  CaSummary out;
  if (s.succeeded > 0 && s.failed == 0) {
    out.kind = CaSummaryKind::kSuccess;
  } else if (s.succeeded == 0 && s.cancelled == 0 && s.failed > 0) {
    out.kind = CaSummaryKind::kFailure;
    out.line = tw::FormatWide(translate(L"压缩失败: 共%d个文件"), s.failed);
  } else if (s.succeeded > 0 && s.failed > 0) {
    out.kind = CaSummaryKind::kPartial;
    out.line = s.cancelled > 0 ? tw::FormatWide(translate(L"成功%d个文件，失败%d个文件，用户取消%d个文件"), s.succeeded,
                                                s.failed, s.cancelled)
                               : tw::FormatWide(translate(L"成功%d个文件，失败%d个文件"), s.succeeded, s.failed);
  }
  return out;
}

}  // namespace tw::shell
