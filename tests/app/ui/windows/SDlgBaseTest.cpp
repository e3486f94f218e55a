#include "app/ui/windows/SDlgBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;
using namespace tw::ui;

namespace {

using tw::ui::Rect;

constexpr tw::UINT kRunScript = tw::WM_USER + 0x321;

// A dialog of the base that runs a script once its loop runs, with a
// watchdog that fails the test instead of hanging it.
class ScriptedBaseDialog : public SDlgBase {
 public:
  ScriptedBaseDialog() : SDlgBase(L"LAYOUT:dlg_sample") {}
  std::function<void(ScriptedBaseDialog&)> script;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    if (msg == tw::WM_INITDIALOG) {
      SetTimer(tw::ui::test::kWatchdog, 10000);
      tw::PostMessage(GetHwnd(), kRunScript, 0, 0);
    } else if (msg == kRunScript) {
      if (script) script(*this);
      return 0;
    } else if (msg == tw::WM_TIMER && wParam == tw::ui::test::kWatchdog) {
      ADD_FAILURE() << "the dialog was never ended";
      EndDialog(-2);
      return 0;
    }
    return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
  }
};

class DlgBase : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    owner_ = std::make_unique<SDlgBaseWnd>(L"LAYOUT:dlg_sample");
    ASSERT_NE(owner_->Create(), nullptr);
    owner_->MoveWindow(200, 100, 400, 300);
    owner_->ShowWindow(tw::SW_SHOWNORMAL);
  }
  void TearDown() override { EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u); }

  std::unique_ptr<tw::ui::UiApp> app_;
  std::unique_ptr<SDlgBaseWnd> owner_;
};

TEST_F(DlgBase, MaskCoversTheOwnerWhileItRunsAndGoesWithIt) {
  tw::SetFocus(owner_->GetHwnd());
  ScriptedBaseDialog dlg;
  Rect maskRect;
  bool maskVisible = false, ownerDisabled = false, listed = false;
  const tw::ui::OffscreenSurface* shot = nullptr;
  int maskInk = 0;
  dlg.script = [&](ScriptedBaseDialog& d) {
    SDlgBaseWnd* mask = d.GetMaskWindow();
    ASSERT_NE(mask, nullptr);
    maskRect = mask->GetWindowRect();
    maskVisible = mask->IsVisible();
    ownerDisabled = !owner_->IsWindowEnabled();
    listed = CDlgRecallMgr::Instance().IsListed(&d);
    shot = twtest::Snapshot(*mask);
    if (shot) maskInk = twtest::CountInk(*shot, {20, 20, 300, 200}, {0, 0, 0, 0});
    d.EndDialog(kDlgEndOk);
  };
  EXPECT_EQ(dlg.DoModal(owner_->GetHwnd()), kDlgEndOk);
  // A translucent owner draws its shadow inside its rectangle: the mask covers its body.
  EXPECT_EQ(maskRect, (Rect{207, 107, 593, 393}));
  EXPECT_TRUE(maskVisible);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(listed);
  EXPECT_GT(maskInk, 50000);  // the dimming colour over the whole region
  EXPECT_EQ(dlg.GetMaskWindow(), nullptr);
  EXPECT_TRUE(owner_->IsWindowEnabled());
  EXPECT_EQ(tw::GetFocus(), owner_->GetHwnd());
  EXPECT_EQ(tw::GetForegroundWindow(), owner_->GetHwnd());
}

// Ended by a handler that goes on to show something else (the loading
// dialog's end shows the skipped files), the dialog and its mask leave the
// screen at once, not when that handler has returned and the loop with it.
TEST_F(DlgBase, EndingHidesTheDialogAndItsMaskBeforeItsLoopReturns) {
  ScriptedBaseDialog dlg;
  bool dialogShown = true, maskShown = true, wasShown = false;
  dlg.script = [&](ScriptedBaseDialog& d) {
    wasShown = d.IsVisible() && d.GetMaskWindow() && d.GetMaskWindow()->IsVisible();
    d.EndDialog(kDlgEndOk);
    dialogShown = d.IsVisible();
    maskShown = d.GetMaskWindow() && d.GetMaskWindow()->IsVisible();
  };
  EXPECT_EQ(dlg.DoModal(owner_->GetHwnd()), kDlgEndOk);
  EXPECT_TRUE(wasShown);
  EXPECT_FALSE(dialogShown) << "the ended dialog stays on the screen";
  EXPECT_FALSE(maskShown) << "the ended dialog's mask stays on the screen";
}

// Without a compositing manager the window system ignores a translucent
// window's alpha, so a mask of clear pixels would show black: the mask
// shows the owner's own picture, dimmed, and is opaque.
TEST_F(DlgBase, WithoutACompositorTheMaskShowsTheOwnerDimmed) {
  tw::ui::test::Offscreen(*app_).SetComposited(false);
  const tw::ui::Rect okInOwner = owner_->FindChildByName(L"btn_ok")->GetWindowRect();
  ScriptedBaseDialog dlg;
  int opaque = 0, black = 0, dimmedBlue = 0, total = 0;
  dlg.script = [&](ScriptedBaseDialog& d) {
    SDlgBaseWnd* mask = d.GetMaskWindow();
    ASSERT_NE(mask, nullptr);
    const tw::ui::OffscreenSurface* shot = twtest::Snapshot(*mask, "mask_without_compositor.png");
    ASSERT_NE(shot, nullptr);
    const Rect all{0, 0, shot->GetSize().cx, shot->GetSize().cy};
    total = all.Width() * all.Height();
    for (int y = 0; y < all.bottom; ++y) {
      for (int x = 0; x < all.right; ++x) opaque += shot->Pixel(x, y).a == 255;
    }
    black = twtest::CountColor(*shot, all, {0, 0, 0, 255}, 30);
    // The owner's blue button, seen through the mask.
    const Rect ok{okInOwner.left + 200 - mask->GetWindowRect().left, okInOwner.top + 100 - mask->GetWindowRect().top,
                  okInOwner.right + 200 - mask->GetWindowRect().left, okInOwner.bottom + 100 - mask->GetWindowRect().top};
    dimmedBlue = twtest::CountColor(*shot, ok, {0x01, 0x54, 0xA9, 255}, 24);
    d.EndDialog(kDlgEndOk);
  };
  EXPECT_EQ(dlg.DoModal(owner_->GetHwnd()), kDlgEndOk);
  EXPECT_EQ(opaque, total);
  EXPECT_LT(black, total / 20);
  EXPECT_GT(dimmedBlue, okInOwner.Width() * okInOwner.Height() / 2);
}

// The mask's rectangle while a dialog runs over an owner made from the
// layout at the scale and placed at `place`.
Rect MaskOver(const wchar_t* layout, int scale, const Rect& place) {
  SDlgBaseWnd owner(layout);
  EXPECT_NE(owner.Create(nullptr, scale), nullptr);
  owner.MoveWindow(place.left, place.top, place.Width(), place.Height());
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  ScriptedBaseDialog dlg;
  Rect maskRect;
  dlg.script = [&](ScriptedBaseDialog& d) {
    maskRect = d.GetMaskWindow()->GetWindowRect();
    d.EndDialog(kDlgEndOk);
  };
  dlg.DoModal(owner.GetHwnd());
  return maskRect;
}

TEST_F(DlgBase, MaskAlsoCoversTheFrameAroundAnOpaqueOwner) {
  EXPECT_EQ(MaskOver(L"LAYOUT:dlg_sample_controls", 100, {200, 100, 600, 400}), (Rect{193, 93, 607, 407}));
}

// A window manager placing the owner after the dialog was centred on it
// takes the dialog along, on the same timer as the mask.
TEST_F(DlgBase, MaskAndDialogFollowTheOwnerOnItsTimer) {
  ScriptedBaseDialog dlg;
  Rect moved, centred, followed;
  dlg.script = [&](ScriptedBaseDialog& d) {
    centred = d.GetWindowRect();
    owner_->MoveWindow(300, 150, 500, 320);
    d.SendMessage(tw::WM_TIMER, TIMER_MASK_FOLLOW, 0);
    moved = d.GetMaskWindow()->GetWindowRect();
    followed = d.GetWindowRect();
    d.EndDialog(kDlgEndCancel);
  };
  EXPECT_EQ(dlg.DoModal(owner_->GetHwnd()), kDlgEndCancel);
  EXPECT_EQ(moved, (Rect{307, 157, 793, 463}));
  EXPECT_EQ(followed, (Rect{centred.left + 100, centred.top + 50, centred.right + 100, centred.bottom + 50}));
}

TEST_F(DlgBase, MaskCoversTheBodyOfAnOwnerAtItsScale) {
  // The 7-pixel shadow is 11 pixels at 150 %.
  EXPECT_EQ(MaskOver(L"LAYOUT:dlg_sample", 150, {200, 100, 800, 550}), (Rect{211, 111, 789, 539}));
}

TEST_F(DlgBase, WithoutOwnerThereIsNoMaskAndTheOwnerIsLeftAlone) {
  // A disabled window that is not the owner stays disabled, and focus stays.
  owner_->EnableWindow(false);
  tw::SetFocus(owner_->GetHwnd());
  ScriptedBaseDialog dlg;
  bool hadMask = true;
  dlg.script = [&](ScriptedBaseDialog& d) {
    hadMask = d.GetMaskWindow() != nullptr;
    d.EndDialog(kDlgEndClose);
  };
  EXPECT_EQ(dlg.DoModal(nullptr), kDlgEndClose);
  EXPECT_FALSE(hadMask);
  EXPECT_FALSE(owner_->IsWindowEnabled());
  EXPECT_EQ(tw::GetFocus(), owner_->GetHwnd());
}

TEST_F(DlgBase, EndingAnOlderDialogEndsTheNewerOneFirstWithCodeHundred) {
  CDlgRecallMgr::Instance().AddOwnerWindow(owner_->GetHwnd());
  ScriptedBaseDialog a, b;
  int codeB = 0;
  bool ownerEnabledInB = true, bListedAfterA = true;
  a.script = [&](ScriptedBaseDialog& da) {
    b.script = [&](ScriptedBaseDialog&) {
      ownerEnabledInB = owner_->IsWindowEnabled();
      da.EndDialog(kDlgEndOk);
      bListedAfterA = CDlgRecallMgr::Instance().IsListed(&b);
    };
    codeB = b.DoModal(da.GetHwnd());
  };
  EXPECT_EQ(a.DoModal(owner_->GetHwnd()), kDlgEndOk);
  EXPECT_EQ(codeB, kDlgEndRecalled);
  EXPECT_FALSE(ownerEnabledInB);
  EXPECT_FALSE(bListedAfterA);
  EXPECT_TRUE(owner_->IsWindowEnabled());
}

TEST_F(DlgBase, RecalledFromTheRegistryItEndsWithHundred) {
  ScriptedBaseDialog dlg;
  dlg.script = [&](ScriptedBaseDialog& d) { EXPECT_EQ(d.Close(), kDlgEndRecalled); };
  EXPECT_EQ(dlg.DoModal(owner_->GetHwnd()), kDlgEndRecalled);
}

TEST_F(DlgBase, TakesTheScaleOfItsMonitor) {
  struct Case {
    int dpiPercent;
    int scale;
  } cases[] = {{100, 100}, {150, 150}, {125, 125}, {114, 100}, {320, 300}};
  for (const auto& c : cases) {
    tw::ui::test::Offscreen(*app_).SetDpiPercent(c.dpiPercent);
    ScriptedBaseDialog dlg;
    int scale = 0;
    tw::ui::Size size;
    dlg.script = [&](ScriptedBaseDialog& d) {
      scale = d.GetScale();
      size = d.GetSize();
      d.EndDialog(kDlgEndOk);
    };
    dlg.DoModal(nullptr);
    EXPECT_EQ(scale, c.scale) << c.dpiPercent;
    EXPECT_EQ(size.cx, 400 * c.scale / 100) << c.dpiPercent;
  }
}

TEST_F(DlgBase, DpiChangeRescalesAtTheSuggestedPlace) {
  SDlgBaseWnd wnd(L"LAYOUT:dlg_sample");
  ASSERT_NE(wnd.Create(), nullptr);
  Rect suggested{50, 60, 0, 0};
  wnd.SendMessage(tw::ui::WM_DPICHANGED, static_cast<tw::WPARAM>(144) << 16 | 144,
                  reinterpret_cast<tw::LPARAM>(&suggested));
  EXPECT_EQ(wnd.GetScale(), 150);
  EXPECT_EQ(wnd.GetWindowRect(), (Rect{50, 60, 650, 510}));
}

TEST_F(DlgBase, DisplayChangeGrowsAShrunkWindowOnlyUpToTheScreen) {
  SDlgBaseWnd wnd(L"LAYOUT:dlg_sample");
  ASSERT_NE(wnd.Create(), nullptr);
  struct Case {
    Rect before;
    int screenW, screenH;
    Rect after;
  } cases[] = {
      {{10, 20, 210, 120}, 1920, 1080, {10, 20, 410, 320}},   // back to the layout size
      {{10, 20, 210, 120}, 300, 250, {10, 20, 310, 270}},     // held to the screen
      {{10, 20, 510, 120}, 1920, 1080, {10, 20, 510, 320}},   // wider than the layout: width kept
      {{10, 20, 110, 400}, 1920, 1080, {10, 20, 110, 400}},   // as high as the layout: left alone
  };
  for (const auto& c : cases) {
    wnd.MoveWindow(c.before.left, c.before.top, c.before.Width(), c.before.Height());
    wnd.SendMessage(tw::ui::WM_DISPLAYCHANGE, 32, static_cast<tw::LPARAM>(c.screenH) << 16 | c.screenW);
    EXPECT_EQ(wnd.GetWindowRect(), c.after);
  }
}

}  // namespace
