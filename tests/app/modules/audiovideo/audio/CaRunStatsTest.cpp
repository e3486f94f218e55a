// The run summary is decided by the result counts: which dialog, with which
// line, and none when nothing ended with a result.
#include "app/modules/audiovideo/audio/CaRunStats.h"

#include <gtest/gtest.h>

using namespace tw::modules::audiovideo;

namespace {

struct Case {
  int succeeded, failed, cancelled;
  CaSummaryKind kind;
  const wchar_t* line;
};

TEST(CaRunStats, TheCountsChooseTheSummary) {
  const Case cases[] = {
      {3, 0, 0, CaSummaryKind::Success, L""},
      {2, 0, 1, CaSummaryKind::Success, L""},
      {0, 3, 0, CaSummaryKind::Failure, L"压缩失败: 共3个文件"},
      {2, 1, 1, CaSummaryKind::Partial, L"成功2个文件，失败1个文件，用户取消1个文件"},
      {2, 1, 0, CaSummaryKind::Partial, L"成功2个文件，失败1个文件"},
      {0, 1, 1, CaSummaryKind::None, L""},
      {0, 0, 4, CaSummaryKind::None, L""},
      // A stop before any file began, or a drained queue without results:
      // never a failure dialog that counts 0 files.
      {0, 0, 0, CaSummaryKind::None, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.succeeded << "/" << c.failed << "/" << c.cancelled);
    CaRunStats s;
    s.started = c.succeeded + c.failed;
    s.succeeded = c.succeeded;
    s.failed = c.failed;
    s.cancelled = c.cancelled;
    const CaRunSummary summary = MakeRunSummary(s);
    EXPECT_EQ(summary.kind, c.kind);
    EXPECT_EQ(summary.line1, c.line);
  }
}

}  // namespace
