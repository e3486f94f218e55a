/*
 * Tests the tip dialog SDlgTipChina and its unmasked form SDlgTipEx. Each test builds a dialog and
 * runs it modally under a ModalHookGuard. The guard's callback receives the shown dialog, inspects
 * or drives it, and then either returns an end code or returns nullopt so that injected input ends
 * it. A parameterised suite runs four faces at two scales in two languages, checking button
 * visibility, texts, sizes and snapshot pixels. Further tests cover key and button end codes,
 * wrapping and least width, centring over a masked owner, prompts made through the installed user
 * prompt, and a prompt raised on a worker thread. The Tip fixture checks that the recall manager
 * holds no dialog after each test.
 */
#include "app/ui/dialogs/SDlgTipChina.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <optional>
#include <thread>
#include <string>

#include "app/core/ui/UiBridge.h"
#include "app/ui/dialogs/CTipUserPrompt.h"
#include "app/ui/dialogs/SDlgTipEx.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "platform/win/WorkerThread.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::core;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SHostDialog;
using tw::ui::SWindow;

using tw::ui::test::kBlue;
using tw::ui::test::kWhite;

using HookGuard = tw::ui::test::ModalHookGuard;

// Translates a Chinese source text through the app's table, so in an English app the title key
// becomes "Tip".
std::wstring Tr(tw::ui::UiApp& app, const std::wstring& text) { return app.Tr(text); }

// Describes a face: which buttons show, whether it has an icon, and how many text lines it
// carries.
struct Face {
  const char* name;
  bool ok, cancel, icon;
  int lines;
};

struct FaceCase {
  Face face;
  int scale;
  bool english;
};

class TipFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(TipFaces, ShowTheirPartsAtEveryScaleAndLanguage) {
  const FaceCase& c = GetParam();
  auto app = tw::ui::test::MakeApp(c.english);
  // An icon skin for the face with an icon.
  tw::ui::SHostWnd skins(L"test_skins");
  // This host only carries the icon skin that the icon face names. It lives until the test ends,
  // so the skin is still there while the dialog runs.
  ASSERT_TRUE(skins.CreateFromLayoutText(
      "<SOUI><skin><imglist name=\"skin_test_icon\" src=\"IMG:tooltip_arrow\" states=\"1\"/></skin><root/></SOUI>"));
  // The DPI is set before the dialog is built, so the dialog opens at c.scale, as the hook checks.
  tw::ui::test::Offscreen(*app).SetDpiPercent(c.scale);
  // An absent button gets empty text. The hook then expects that button to be hidden.
  std::wstring okText = c.face.ok ? Tr(*app, L"确定") : L"";
  std::wstring cancelText = c.face.cancel ? Tr(*app, L"取消") : L"";
  const std::wstring lines[] = {Tr(*app, L"检测到程序不完整，请重新下载安装！"), Tr(*app, L"是否关闭客户端?")};
  std::unique_ptr<SDlgTipChina> made;
  // The icon face uses the constructor that takes one text line and a skin name. Other faces use
  // the three-argument form and add c.face.lines lines, which is none for no_text.
  if (c.face.icon) {
    made = std::make_unique<SDlgTipChina>(Tr(*app, L"提示"), lines[0], L"", L"skin_test_icon", okText, cancelText);
  } else {
    made = std::make_unique<SDlgTipChina>(Tr(*app, L"提示"), okText, cancelText);
    for (int i = 0; i < c.face.lines; ++i) made->AddText(lines[i]);
  }
  SDlgTipChina& dlg = *made;

  bool checked = false;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    auto& tip = dynamic_cast<SDlgTipChina&>(d);
    EXPECT_EQ(tip.GetScale(), c.scale);
    SWindow* ok = tip.FindChildByName(L"btn_ok");
    SWindow* no = tip.FindChildByName(L"btn_no");
    SWindow* area = tip.FindChildByName(L"wnd_tip");
    SWindow* title = tip.FindChildByName(L"title_name");
    EXPECT_EQ(ok->IsVisible(), c.face.ok);
    EXPECT_EQ(no->IsVisible(), c.face.cancel);
    EXPECT_EQ(title->GetWindowText(), c.english ? L"Tip" : L"提示");
    EXPECT_EQ(tip.GetTitle(), title->GetWindowText());
    EXPECT_EQ(ok->GetWindowText(), okText);
    // The icon face and each face with text show one child per line. The no_text face still has
    // one child in the text area.
    size_t shown = c.face.icon ? 1 : (c.face.lines ? static_cast<size_t>(c.face.lines) : 1);
    EXPECT_EQ(area->GetChildrenCount(), shown);
    int pad = tw::ui::ScaleByDpi(7, c.scale);
    // Least width is 320 px plus a 7-px pad on each side, all scaled; at 100% that is 334.
    EXPECT_GE(tip.GetSize().cx, tw::ui::ScaleByDpi(320, c.scale) + 2 * pad);

    const tw::ui::OffscreenSurface* s =
        twtest::Snapshot(tip, std::string("tip_") + c.face.name + "_" + std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png"));
    EXPECT_NE(s, nullptr);
    // Returns 1 to end the dialog at once, since nothing can be measured without a snapshot.
    if (!s) return 1;
    // Visible buttons are drawn; a hidden one leaves white behind.
    EXPECT_EQ(twtest::CountColor(*s, ok->GetWindowRect(), kBlue) > 100, c.face.ok);
    Rect row = tip.FindChildByName(L"wnd_buttons")->GetWindowRect();
    // The button row, cut off just left of the OK button, is where the cancel button would be
    // drawn, so ink there means cancel is shown.
    row.right = ok->GetWindowRect().left - 1;
    EXPECT_EQ(twtest::CountInk(*s, row, kWhite) > 50, c.face.cancel);
    // With no lines the bound is -1, which any ink count passes.
    EXPECT_GT(twtest::CountInk(*s, area->GetWindowRect(), kWhite), c.face.lines ? 50 : -1);
    EXPECT_GT(twtest::CountInk(*s, title->GetWindowRect(), kBlue), 20);
    SWindow* icon = tip.FindChildByName(L"img_tip");
    EXPECT_EQ(icon->IsVisible(), c.face.icon);
    if (c.face.icon) {
      EXPECT_GT(twtest::CountInk(*s, icon->GetWindowRect(), kWhite), 10);
    }
    // Everything lies inside the window.
    for (SWindow* e : {ok, no, area, title}) {
      if (!e->IsVisible()) continue;
      Rect r = e->GetWindowRect();
      EXPECT_LE(r.right, tip.GetSize().cx) << c.face.name;
      EXPECT_LE(r.bottom, tip.GetSize().cy) << c.face.name;
    }
    checked = true;
    // The returned code is what the test below expects DoModal to return.
    return c.face.ok ? kDlgEndOk : kDlgEndClose;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), c.face.ok ? kDlgEndOk : kDlgEndClose);
  EXPECT_TRUE(checked);
}

const Face kFaces[] = {
    {"one_button", true, false, false, 1},
    {"two_buttons", true, true, false, 2},
    {"icon", true, true, true, 1},
    {"no_text", true, false, false, 0},
};

// 4 faces × 2 scales × 2 languages gives 16 cases.
std::vector<FaceCase> AllFaceCases() {
  std::vector<FaceCase> out;
  for (const Face& f : kFaces) {
    for (int scale : {100, 150}) {
      for (bool english : {true, false}) out.push_back({f, scale, english});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(All, TipFaces, ::testing::ValuesIn(AllFaceCases()),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                           // Builds each test's name, for example "two_buttons_150_zh".
                           return std::string(info.param.face.name) + "_" + std::to_string(info.param.scale) +
                                  (info.param.english ? "_en" : "_zh");
                         });

class Tip : public ::testing::Test {
 protected:
  void SetUp() override { app_ = tw::ui::test::MakeApp(); }
  // Every dialog must have left the recall manager by the end of each test.
  void TearDown() override { EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u); }
  std::unique_ptr<tw::ui::UiApp> app_;
};

TEST_F(Tip, KeysAndButtonsGiveTheirCodes) {
  // Either key is non-zero and gets injected, or click names the button to press. code is the end
  // code DoModal must return. 'N' acts as the cancel key.
  struct Case {
    tw::UINT key;
    const wchar_t* click;
    bool withCancel;
    int code;
  } cases[] = {
      {tw::ui::VK_ESCAPE, nullptr, true, kDlgEndClose}, {tw::ui::VK_RETURN, nullptr, true, kDlgEndOk},
      {'N', nullptr, true, kDlgEndCancel},               {0, L"btn_no", true, kDlgEndCancel},
      {0, L"btn_ok", true, kDlgEndOk},                   {0, L"btn_close", true, kDlgEndClose},
  };
  for (const auto& c : cases) {
    SDlgTipChina dlg(L"Tip", L"OK", c.withCancel ? L"Cancel" : L"");
    dlg.AddText(L"A question?");
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      if (c.key) {
        d.InjectKey(tw::ui::WM_KEYDOWN, c.key);
      } else {
        tw::ui::test::Click(d, tw::ui::test::CentreOf(d, c.click));
      }
      // Returning nullopt leaves the dialog open, so the injected input alone decides the end
      // code.
      return std::nullopt;
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.code);
  }
}

TEST_F(Tip, AHiddenCancelButtonIgnoresItsKey) {
  SDlgTipChina dlg(L"Tip", L"OK", L"");
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    // With no cancel text, 'N' must do nothing. If it acted, DoModal would return kDlgEndCancel
    // instead of the Ok that Return gives.
    d.InjectKey(tw::ui::WM_KEYDOWN, 'N');
    d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_RETURN);
    return std::nullopt;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), kDlgEndOk);
}

TEST_F(Tip, ALongLineWrapsInsideAnAreaHeldAt800) {
  for (int scale : {100, 125}) {
    tw::ui::test::Offscreen(*app_).SetDpiPercent(scale);
    SDlgTipChina dlg(L"Tip", L"OK", L"");
    std::wstring longLine;
    // 30 copies of a 23-character phrase give a single 690-character line, far wider than the
    // area.
    for (int i = 0; i < 30; ++i) longLine += L"a rather long sentence ";
    dlg.AddText(longLine).AddText(L"short");
    Rect area, line;
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      area = d.FindChildByName(L"wnd_tip")->GetWindowRect();
      line = d.FindChildByName(L"wnd_tip")->GetChild(0)->GetWindowRect();
      return kDlgEndOk;
    });
    dlg.DoModal(nullptr);
    EXPECT_EQ(area.Width(), tw::ui::ScaleByDpi(800, scale));
    EXPECT_LE(line.Width(), area.Width());
    // The first line's element must be taller than three 14-px lines, all scaled, so the text
    // wrapped instead of widening the area.
    EXPECT_GT(line.Height(), 3 * tw::ui::ScaleByDpi(14, scale));  // several lines
  }
}

TEST_F(Tip, NarrowTipIsWidenedToTheLeastWidth) {
  for (int scale : {100, 125}) {
    tw::ui::test::Offscreen(*app_).SetDpiPercent(scale);
    SDlgTipChina dlg(L"T", L"OK", L"");
    // A one-character text leaves the dialog narrower than its least width, so the width must come
    // out as exactly that least width.
    dlg.AddText(L"x");
    int width = 0;
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      width = d.GetSize().cx;
      return kDlgEndOk;
    });
    dlg.DoModal(nullptr);
    EXPECT_EQ(width, tw::ui::ScaleByDpi(320, scale) + 2 * tw::ui::ScaleByDpi(7, scale));
  }
}

TEST_F(Tip, OverAWindowItIsCentredOnItsMaskedOwner) {
  SDlgBaseWnd owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  // An 800x600 owner at (100, 100) has its centre at (500, 400), which the dialog's centre must
  // match within 1 px.
  owner.MoveWindow(100, 100, 800, 600);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  SDlgTipChina dlg(L"Tip", L"OK", L"Cancel");
  dlg.AddText(L"Over the owner");
  Rect r;
  bool masked = false;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    r = d.GetWindowRect();
    masked = dynamic_cast<SDlgTipChina&>(d).GetMaskWindow() != nullptr;
    return kDlgEndCancel;
  });
  EXPECT_EQ(dlg.DoModal(owner.GetHwnd()), kDlgEndCancel);
  EXPECT_TRUE(masked);
  EXPECT_NEAR((r.left + r.right) / 2, 500, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 400, 1);
}

TEST_F(Tip, TheUnmaskedFormLeavesNoMaskAndDoesNotRefocusTheOwner) {
  SDlgBaseWnd owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  SDlgBaseWnd other(L"LAYOUT:dlg_sample");
  ASSERT_NE(other.Create(), nullptr);
  // Focus is put on a third window so the test can show that closing the tip does not move focus
  // back to its owner.
  tw::SetFocus(other.GetHwnd());
  SDlgTipEx dlg(L"Tip", L"OK", L"");
  bool masked = true, listed = false;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    masked = dynamic_cast<SDlgTipEx&>(d).GetMaskWindow() != nullptr;
    // While it runs, the unmasked form is still registered with the recall manager.
    listed = CDlgRecallMgr::Instance().IsListed(&dynamic_cast<SDlgTipEx&>(d));
    return kDlgEndOk;
  });
  EXPECT_EQ(dlg.ShowModal(owner.GetHwnd()), kDlgEndOk);
  EXPECT_FALSE(masked);
  EXPECT_TRUE(listed);
  EXPECT_EQ(tw::GetFocus(), other.GetHwnd());
}

TEST_F(Tip, CorePromptsShowRealTips) {
  // After this call, GetUserPrompt returns a prompt that shows requests as SDlgTipChina tips,
  // which the hook can cast to.
  InstallTipUserPrompt();
  std::vector<std::wstring> seen;
  std::wstring okText, cancelText;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    auto& tip = dynamic_cast<SDlgTipChina&>(d);
    seen = tip.GetLines();
    seen.insert(seen.begin(), tip.GetTitleText());
    okText = tip.FindChildByName(L"btn_ok")->GetWindowText();
    cancelText = tip.FindChildByName(L"btn_no")->IsVisible() ? tip.FindChildByName(L"btn_no")->GetWindowText() : L"";
    return kDlgEndCancel;
  });
  // The request carries a title, its lines, the OK text and the cancel text, and the tip shows
  // each of them as given.
  TipRequest request{L"Update", {L"A new version is out.", L"Install it now?"}, L"Install", L"Later"};
  EXPECT_EQ(GetUserPrompt()->ShowTip(request), kDlgEndCancel);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Update", L"A new version is out.", L"Install it now?"}));
  EXPECT_EQ(okText, L"Install");
  EXPECT_EQ(cancelText, L"Later");

  // With a translator installed, the message box shows its second argument as the title and its
  // first as the only line. It has an OK button and no visible cancel button.
  SetTextTranslator([this](const std::wstring& t) { return app_->Tr(t); });
  GetUserPrompt()->ShowMessageBox(L"Something failed.", L"TollwickZip");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"TollwickZip", L"Something failed."}));
  EXPECT_EQ(okText, L"OK");
  EXPECT_EQ(cancelText, L"");
  // Both globals are cleared so the translator, which captures this fixture, and the installed
  // prompt do not reach later tests.
  SetTextTranslator(nullptr);
  SetUserPrompt(nullptr);
}

// Serves the calling thread's queue until the condition holds (20 s at most).
bool PumpUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Serves queued work for this thread, then sleeps 1 ms so the wait does not spin the CPU.
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(Tip, APromptOnAWorkerDisablesTheOwnerWindowThroughItsQueue) {
  SDlgBaseWnd owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  owner.ShowWindow(tw::SW_SHOWNORMAL);
  // The owner is registered with the recall manager, so a prompt must disable it, and from a
  // worker thread that has to happen through the owner's message queue.
  CDlgRecallMgr::Instance().AddOwnerWindow(owner.GetHwnd());
  InstallTipUserPrompt();
  std::atomic<bool> seenDisabled{false};
  std::atomic<int> code{0};
  bool masked = true;
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    masked = dynamic_cast<SDlgTipChina&>(d).GetMaskWindow() != nullptr;
    // Keeps the dialog open until the test thread has seen the owner disabled, for at most 20000 ×
    // 1 ms.
    for (int i = 0; i < 20000 && !seenDisabled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return kDlgEndOk;
  });
  tw::WorkerThread worker([&] { code = GetUserPrompt()->ShowTip({L"Tip", {L"From a worker"}, L"OK", L""}); });
  // The test thread pumps so that the worker's request to disable the owner is served.
  EXPECT_TRUE(PumpUntil([&] { return !owner.IsWindowEnabled(); }));
  seenDisabled = true;
  EXPECT_TRUE(PumpUntil([&] { return code != 0; }));
  worker.Join();
  // Once the worker has finished, the owner must be enabled again through the same queue.
  EXPECT_TRUE(PumpUntil([&] { return owner.IsWindowEnabled(); }));
  EXPECT_EQ(code, kDlgEndOk);
  EXPECT_FALSE(masked);  // no mask from another thread over the owner
  SetUserPrompt(nullptr);
}

}  // namespace
