/*
 * Tests the SDlgToastOwn singleton at scales 100 and 150, each with both values of the app's flag.
 * Advance moves the offscreen clock, so the timing is checked exactly: full opacity for 800 ms, a
 * fade, then hidden at 1000 ms. TearDown destroys the instance, so each parameter pair builds a
 * fresh toast at its own scale.
 */
#include "app/ui/windows/SDlgToastOwn.h"

#include <gtest/gtest.h>

#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/win/WindowState.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

using tw::ui::Rect;

// Parameters are (DPI percent, flag for MakeApp). The DPI percent is also the scale the toast is
// expected to take, and the suite names a true flag "_en" and false "_zh".
class Toast : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override {
    app_ = tw::ui::test::MakeApp(std::get<1>(GetParam()));
    tw::ui::test::Offscreen(*app_).SetDpiPercent(std::get<0>(GetParam()));
  }
  void TearDown() override { SDlgToastOwn::DestroyInstance(); }
  void Advance(int ms) { tw::ui::test::Offscreen(*app_).Advance(ms); }
  std::unique_ptr<tw::ui::UiApp> app_;
};

// Timeline: opacity is 255 at 800 ms. At 900 ms it is about 127, half of 255, one hundred
// milliseconds into the fade. At 990 ms it is still visible below 20, and at 1000 ms it is hidden.
TEST_P(Toast, StandsForEightHundredMillisecondsThenFadesOutByOneSecond) {
  SDlgToastOwn& toast = SDlgToastOwn::Instance();
  EXPECT_FALSE(toast.IsVisible());
  EXPECT_EQ(toast.GetScale(), std::get<0>(GetParam()));
  std::wstring text = app_->Tr(L"列表中已存在该文件");
  toast.Show(text);
  ASSERT_TRUE(toast.IsVisible());
  EXPECT_TRUE(toast.IsTopmost());
  // Centred on the work area when no window is open.
  Rect r = toast.GetWindowRect();
  Rect work = app_->WindowSystem().WorkArea({0, 0});
  EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
  const tw::ui::OffscreenSurface* s = twtest::Snapshot(
      toast, "toast_" + std::to_string(std::get<0>(GetParam())) + (std::get<1>(GetParam()) ? "_en.png" : "_zh.png"));
  ASSERT_NE(s, nullptr);
  Rect box = toast.FindChildByName(L"toast_wnd_tip")->GetWindowRect();
  // Colour checks with tolerances: more than 20 near-white text pixels, and a dark ground of alpha
  // 0xB0 covering over a third of the tip box.
  EXPECT_GT(twtest::CountColor(*s, box, {255, 255, 255, 255}, 60), 20);  // white text
  EXPECT_GT(twtest::CountColor(*s, box, {0, 0, 0, 0xB0}, 20), box.Width() * box.Height() / 3);  // dark ground

  Advance(800);
  EXPECT_EQ(toast.GetOpacity(), 255);
  Advance(100);
  EXPECT_NEAR(toast.GetOpacity(), 127, 2);
  Advance(90);
  EXPECT_TRUE(toast.IsVisible());
  EXPECT_LT(toast.GetOpacity(), 20);
  Advance(10);
  EXPECT_FALSE(toast.IsVisible());
}

// Each Show replaces the single line and restarts the one-second clock. That is why every message
// is still visible 900 ms after it was shown, and why the last hides after a further 100 ms. A
// later Show starts a fresh second: visible at 999 ms, hidden at 1000 ms.
TEST_P(Toast, EachNewMessageReplacesTheLastAndRestartsTheSecond) {
  SDlgToastOwn& toast = SDlgToastOwn::Instance();
  const wchar_t* messages[] = {L"没有可识别的文件格式!", L"列表中已存在该文件", L"文件已无压缩空间"};
  for (const wchar_t* m : messages) {
    toast.Show(app_->Tr(m));
    ASSERT_EQ(toast.GetLines().size(), 1u);
    EXPECT_EQ(toast.FindChildByName(L"toast_wnd_tip")->GetChildrenCount(), 1u);
    EXPECT_EQ(toast.FindChildByName(L"toast_wnd_tip")->GetChild(0)->GetWindowText(), app_->Tr(m));
    Advance(900);
    EXPECT_TRUE(toast.IsVisible());
  }
  Advance(100);
  EXPECT_FALSE(toast.IsVisible());
  // Shown again after it went: a fresh second, fully opaque.
  toast.Show(app_->Tr(messages[0]));
  EXPECT_EQ(toast.GetOpacity(), 255);
  Advance(999);
  EXPECT_TRUE(toast.IsVisible());
  Advance(1);
  EXPECT_FALSE(toast.IsVisible());
}

// The owner placed at (100,100), 600 by 400, has its centre at (400,300), and the toast centres
// there instead of on the work area. An empty text adds no line and no child to the tip box.
TEST_P(Toast, IsCentredOnTheNewestWindowAndAnEmptyTextShowsNoLine) {
  SDlgBaseWnd owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  owner.MoveWindow(100, 100, 600, 400);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  CDlgRecallMgr::Instance().AddOwnerWindow(owner.GetHwnd());
  SDlgToastOwn& toast = SDlgToastOwn::Instance();
  toast.Show(L"");
  EXPECT_TRUE(toast.GetLines().empty());
  EXPECT_EQ(toast.FindChildByName(L"toast_wnd_tip")->GetChildrenCount(), 0u);
  Rect r = toast.GetWindowRect();
  EXPECT_NEAR((r.left + r.right) / 2, 400, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 300, 1);
}

// Four combinations, named like "100_en" or "150_zh" from the scale and the flag.
INSTANTIATE_TEST_SUITE_P(ScalesAndLanguages, Toast,
                         ::testing::Combine(::testing::Values(100, 150), ::testing::Values(true, false)),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_en" : "_zh");
                         });

}  // namespace
