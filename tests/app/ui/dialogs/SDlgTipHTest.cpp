// The result faces of the tip dialog: each face at both scales and in both
// languages, whole button texts, the buttons' end codes and a wide line.
#include "app/ui/dialogs/SDlgTipH.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "app/core/ui/UiBridge.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/paint/Scale.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;
using namespace tw::ui;

namespace {

using tw::ui::SHostDialog;
using tw::ui::SWindow;
using tw::ui::test::kBlue;
using HookGuard = tw::ui::test::ModalHookGuard;

// The translator captures a raw pointer to the current app, so it is cleared before the app is
// replaced and again at teardown.
class TipHResult : public ::testing::Test {
 protected:
  void SetUp() override { UseApp(true); }
  void TearDown() override {
    SetTextTranslator(nullptr);
    EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u);
  }
  // Clearing first means no translator is left pointing at the old app while app_ is replaced by
  // the new one.
  void UseApp(bool english) {
    SetTextTranslator(nullptr);
    app_ = tw::ui::test::MakeApp(english);
    tw::ui::UiApp* app = app_.get();
    SetTextTranslator([app](const std::wstring& text) { return app->Tr(text); });
  }
  static std::wstring Text(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    return w ? w->GetWindowText() : L"<none>";
  }
  static void ClickOn(SDlgTipH& dlg, const wchar_t* name) {
    SWindow* w = dlg.PageChild(name);
    // Clicking a hidden or missing button would test nothing, so the test stops here.
    ASSERT_TRUE(w && w->IsVisible()) << tw::WideToUtf8Lossy(name);
    const tw::ui::Rect r = w->GetWindowRect();
    tw::ui::test::Click(dlg, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  std::unique_ptr<tw::ui::UiApp> app_;
};

struct ResultFaceCase {
  SDlgTipHType type;
  int scale;
  bool english;
};

class TipHResultFaces : public TipHResult, public ::testing::WithParamInterface<ResultFaceCase> {};

TEST_P(TipHResultFaces, ShowTheirPageAtTheirSizeWithWholeTexts) {
  const ResultFaceCase c = GetParam();
  UseApp(c.english);
  tw::ui::test::Offscreen(*app_).SetDpiPercent(c.scale);
  const std::string shot = "tiph_" + std::to_string(c.type) + "_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  // Both lines are empty. The title and button texts go through the translator of the current app.
  SDlgTipH dlg(c.type, L"", L"", TrText(L"提示"), TrText(L"确认"), TrText(L"取消"));
  bool checked = false;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    auto& tip = dynamic_cast<SDlgTipH&>(d);
    checked = true;
    EXPECT_EQ(tip.GetScale(), c.scale);
    // The box is 518x269 at 100%, scaled and allowed 1 px for rounding.
    EXPECT_NEAR(tip.GetSize().cx, tw::ui::ScaleByDpi(518, c.scale), 1);
    EXPECT_NEAR(tip.GetSize().cy, tw::ui::ScaleByDpi(269, c.scale), 1);
    EXPECT_TRUE(tip.GetPage() && tip.GetPage()->IsVisible());
    const tw::ui::OffscreenSurface* s = twtest::Snapshot(tip, shot);
    EXPECT_NE(s, nullptr);
    SWindow* title = tip.PageChild(L"text_title");
    EXPECT_NE(title, nullptr);
    // Ending with close keeps the DoModal expectation below true, so only the failed checks
    // report.
    if (!s || !title) return kDlgEndClose;
    EXPECT_EQ(title->GetWindowText(), c.english ? L"Tip" : L"提示");
    EXPECT_GT(twtest::CountInk(*s, title->GetWindowRect(), kBlue), 20);
    // The OK button's text depends on the face rather than on the "确认" passed in: contact support
    // for Failure, the output folder otherwise.
    const std::wstring ok = c.type == Failure ? (c.english ? L"Contact support" : L"联系客服")
                                              : (c.english ? L"Open the output folder" : L"前往导出文件夹");
    SWindow* button = tip.PageChild(L"btn_ok");
    EXPECT_TRUE(button && button->IsVisible());
    if (!button) return kDlgEndClose;
    EXPECT_EQ(button->GetWindowText(), ok);
    EXPECT_GT(twtest::CountColor(*s, button->GetWindowRect(), kBlue), 100);
    // end_time must read as YYYY/MM/DD hh:mm:ss.
    EXPECT_TRUE(std::regex_match(tw::WideToUtf8Lossy(Text(tip, L"end_time")),
                                 std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")));
    // Every shown text is whole: its element is as wide as the text and
    // lies inside the window.
    std::function<void(SWindow&)> whole = [&](SWindow& w) {
      if (!w.IsVisible()) return;
      const tw::ui::Rect r = w.GetWindowRect();
      EXPECT_LE(r.right, tip.GetSize().cx) << tw::WideToUtf8Lossy(w.GetName());
      EXPECT_LE(r.bottom, tip.GetSize().cy) << tw::WideToUtf8Lossy(w.GetName());
      // Multi-line texts wrap, so only single-line ones are measured against their element's
      // content width.
      if (!w.GetWindowText().empty() && !w.GetTextFormat().multiLine) {
        const tw::ui::Size need = tw::ui::Canvas::MeasureText(w.GetWindowText(), w.GetFont(), w.GetScale(), false);
        EXPECT_GE(w.GetContentRect().Width(), need.cx) << tw::WideToUtf8Lossy(w.GetName());
      }
      for (const auto& child : w.Children()) whole(*child);
    };
    whole(*tip.GetPage());
    return kDlgEndClose;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), kDlgEndClose);
  EXPECT_TRUE(checked);
}

// 3 types × 3 scales × 2 languages gives 18 cases.
std::vector<ResultFaceCase> AllFaces() {
  std::vector<ResultFaceCase> out;
  for (SDlgTipHType type : {Success, Failure, Partial}) {
    for (int scale : {100, 150, 200}) {
      for (bool english : {true, false}) out.push_back({type, scale, english});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(All, TipHResultFaces, ::testing::ValuesIn(AllFaces()),
                         [](const ::testing::TestParamInfo<ResultFaceCase>& info) {
                           // The type is written as its integer value, for example "type1_150_en".
                           return "type" + std::to_string(info.param.type) + "_" + std::to_string(info.param.scale) +
                                  (info.param.english ? "_en" : "_zh");
                         });

// Each result face has its own state icon: a partly failed run never wears
// the success face's.
TEST_F(TipHResult, EachResultFaceHasItsOwnStateIcon) {
  UseApp(true);
  std::map<SDlgTipHType, std::wstring> skins;
  for (SDlgTipHType type : {Success, Failure, Partial}) {
    SDlgTipH dlg(type, L"", L"", L"Tip", TrText(L"确认"), TrText(L"取消"));
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      SWindow* icon = dynamic_cast<SDlgTipH&>(d).PageChild(L"ic_tip_state");
      EXPECT_NE(icon, nullptr);
      if (icon) skins[type] = icon->GetSkinName();
      return kDlgEndClose;
    });
    dlg.DoModal(nullptr);
  }
  EXPECT_EQ(skins[Success], L"skin_ic_dlg_finish");
  EXPECT_EQ(skins[Failure], L"skin_ic_dlg_fail");
  EXPECT_EQ(skins[Partial], L"skin_ic_dlg_partial");
}

// Each case either clicks a page button or injects a key, then expects the given end code.
TEST_F(TipHResult, ButtonsAndKeysGiveTheirCodes) {
  struct Case {
    SDlgTipHType type;
    const wchar_t* click;
    tw::UINT key;
    int code;
  } cases[] = {
      {Success, L"btn_ok", 0, kDlgEndOk},        {Failure, L"btn_ok", 0, kDlgEndOk},
      {Partial, L"btn_close", 0, kDlgEndClose},  {Success, nullptr, tw::ui::VK_ESCAPE, kDlgEndClose},
  };
  for (const Case& c : cases) {
    SDlgTipH dlg(c.type, L"", L"", L"Tip", TrText(L"确认"), TrText(L"取消"));
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      auto& tip = dynamic_cast<SDlgTipH&>(d);
      if (c.click) {
        ClickOn(tip, c.click);
      } else {
        d.InjectKey(tw::ui::WM_KEYDOWN, c.key);
      }
      return std::nullopt;
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.code);
  }
}

TEST_F(TipHResult, AWideFirstLineWidensTheBox) {
  std::wstring line;
  // 12 copies of a 19-character phrase give a 228-character first line.
  for (int i = 0; i < 12; ++i) line += L"a long result line ";
  for (int scale : {100, 150}) {
    tw::ui::test::Offscreen(*app_).SetDpiPercent(scale);
    SDlgTipH dlg(Partial, line, L"second", L"Tip", TrText(L"确认"), TrText(L"取消"));
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      auto& tip = dynamic_cast<SDlgTipH&>(d);
      SWindow* first = tip.PageChild(L"text_tipText1");
      EXPECT_EQ(first->GetWindowText(), line);
      EXPECT_EQ(Text(tip, L"text_tipText2"), L"second");
      const int measured = first->GetDesiredSize(-1, -1).cx;
      // The measured line is wider than the scaled 300 px, so it is the line, not a default, that
      // sets the width: the box is that width plus a scaled 40 px and is 182 px high, scaled,
      // within 2 px.
      EXPECT_GT(measured, tw::ui::ScaleByDpi(300, scale));
      EXPECT_NEAR(tip.GetSize().cx, measured + tw::ui::ScaleByDpi(40, scale), 2);
      EXPECT_NEAR(tip.GetSize().cy, tw::ui::ScaleByDpi(182, scale), 2);
      return kDlgEndOk;
    });
    EXPECT_EQ(dlg.DoModal(nullptr), kDlgEndOk);
  }
}

}  // namespace
