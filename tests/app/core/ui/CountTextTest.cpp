// Count texts with the program's English pack: a count of 1 takes the
// singular text where the pack has one, every other count the plural, and
// without a translation the Chinese source reads as before.
#include "app/core/ui/CountText.h"

#include <gtest/gtest.h>

#include "app/core/ui/UiBridge.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;

namespace {

// One case: a translatable key with %d placeholders, the counts that fill them in order, and the
// expected text with the English translator and without it.
struct CountCase {
  const wchar_t* key;
  std::initializer_list<int> counts;
  const wchar_t* english;
  const wchar_t* chinese;
};

TEST(CountText, ACountOfOneIsSingularInEnglishAndTheSourceStaysInChinese) {
  // The keys with a full-width comma and with an ASCII comma are looked up separately, which is
  // why their English differs ("1 file failed" against "1 failed"). The trailing fragment key is
  // translated on its own.
  const CountCase cases[] = {
      {L"成功%d个文件", {1}, L"1 file succeeded", L"成功1个文件"},
      {L"成功%d个文件", {2}, L"2 files succeeded", L"成功2个文件"},
      {L"成功%d个文件", {0}, L"0 files succeeded", L"成功0个文件"},
      {L"压缩失败: 共%d个文件", {1}, L"Compression failed: 1 file", L"压缩失败: 共1个文件"},
      {L"压缩失败: 共%d个文件", {11}, L"Compression failed: 11 files", L"压缩失败: 共11个文件"},
      {L"成功%d个文件，失败%d个文件", {1, 1}, L"1 file succeeded, 1 file failed", L"成功1个文件，失败1个文件"},
      {L"成功%d个文件，失败%d个文件", {4, 1}, L"4 files succeeded, 1 file failed", L"成功4个文件，失败1个文件"},
      {L"成功%d个文件，失败%d个文件", {1, 3}, L"1 file succeeded, 3 files failed", L"成功1个文件，失败3个文件"},
      {L"成功%d个文件，失败%d个文件", {2, 3}, L"2 files succeeded, 3 files failed", L"成功2个文件，失败3个文件"},
      {L"成功%d个文件,失败%d个文件", {1, 1}, L"1 file succeeded, 1 failed", L"成功1个文件,失败1个文件"},
      {L"成功%d个文件，失败%d个文件，用户取消%d个文件", {1, 1, 1}, L"1 file succeeded, 1 failed, 1 cancelled",
       L"成功1个文件，失败1个文件，用户取消1个文件"},
      {L"，用户取消%d个文件", {1}, L", 1 cancelled", L"，用户取消1个文件"},
  };
  auto app = tw::ui::test::MakeApp(true);
  for (bool english : {true, false}) {
    if (english) {
      // The lambda captures the app's raw pointer, so `app` must outlive every FormatCounts call
      // made while this translator is set.
      SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    } else {
      // With no translator the source key is formatted as is.
      SetTextTranslator(nullptr);
    }
    for (const CountCase& c : cases) {
      EXPECT_EQ(FormatCounts(c.key, c.counts), english ? c.english : c.chinese);
    }
  }
  // The translator is shared state, so it is cleared to keep later tests in the process
  // untranslated.
  SetTextTranslator(nullptr);
}

}  // namespace
