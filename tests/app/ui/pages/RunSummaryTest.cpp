// The end of a page's run: which face of the result dialog the counts give,
// with which line, and what its button does.
#include "app/ui/pages/RunSummary.h"

#include <gtest/gtest.h>

#include "app/core/ui/UiBridge.h"
#include "app/ui/dialogs/SupportContact.h"
#include "platform/base/TextCodec.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

using tw::ui::RunCounts;

struct SummaryCase {
  RunCounts counts;  // succeeded, done, cancelled, failed
  bool shown;
  SDlgTipHType type;
  const wchar_t* line;
  bool contact;  // the button opens the contact page, not the first output
};

TEST(RunSummary, TheCountsChooseTheFaceAndWhatItsButtonDoes) {
  const SummaryCase cases[] = {
      {{3, 3, 0, 0}, true, Success, L"成功3个文件", false},
      {{2, 3, 1, 0}, true, Partial, L"成功2个文件，用户取消1个文件", false},
      {{1, 3, 0, 2}, true, Partial, L"成功1个文件，失败2个文件", false},
      {{0, 2, 1, 1}, true, Partial, L"成功0个文件，失败1个文件，用户取消1个文件", false},
      {{0, 3, 0, 3}, true, Failure, L"压缩失败: 共3个文件", true},
      {{0, 2, 2, 0}, false, Success, nullptr, false},
      {{0, 0, 0, 0}, false, Success, nullptr, false},
  };
  auto app = tw::ui::test::MakeApp(false);
  int contacts = 0;
  tw::ui::SetSupportContactAction([&] { ++contacts; });
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.line ? tw::WideToUtf8Lossy(c.line) : "none");
    twtest::ResultDialogs results;
    results.answer = 1;
    contacts = 0;
    int outputsAsked = 0;
    tw::ui::ShowRunSummary(nullptr, c.counts, L"成功%d个文件，失败%d个文件", [&] {
      ++outputsAsked;
      return std::wstring();
    });
    ASSERT_EQ(results.shown.size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    EXPECT_EQ(results.shown[0].type, c.type);
    EXPECT_EQ(results.shown[0].line, c.line);
    EXPECT_EQ(results.shown[0].button, c.contact ? L"联系客服" : L"前往导出文件夹");
    EXPECT_EQ(contacts, c.contact ? 1 : 0);
    EXPECT_EQ(outputsAsked, c.contact ? 0 : 1);
  }
  // Any answer but the button does nothing.
  twtest::ResultDialogs results;
  results.answer = 8;
  contacts = 0;
  tw::ui::ShowRunSummary(nullptr, {0, 1, 0, 1}, L"成功%d个文件，失败%d个文件", [] { return std::wstring(); });
  EXPECT_EQ(results.shown.size(), 1u);
  EXPECT_EQ(contacts, 0);
  tw::ui::SetSupportContactAction(nullptr);
}

}  // namespace
