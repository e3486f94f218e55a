/*
 * Exercises the free helpers and a few host services against the sample controls layout: text
 * measuring, drop targets over a whole element tree, edit context menus, combo selection checks,
 * round images, picker patterns, a scripted file picker, the static modal hook, taskbar progress
 * and popup menus. Every test gets a fresh app and a RecordingHost created from
 * "LAYOUT:dlg_sample_controls" in SetUp. The menu tests cannot act after TrackPopupMenu returns,
 * so they post a script message first and run their checks from inside the menu's own loop, with a
 * watchdog timer that ends a menu that never closes.
 */
#include "platform/ui/ToolkitHelpers.h"

#include <gtest/gtest.h>

#include "platform/ui/host/IFilePicker.h"
#include "platform/ui/controls/SComboBase.h"
#include "platform/ui/controls/SMenuEx.h"
#include "platform/ui/host/TaskbarProgress.h"
#include "platform/win/Messages.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

// Members are destroyed in reverse order, so host_ goes before app_ when a test ends.
class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::MakeApp();
    host_ = std::make_unique<test::RecordingHost>(L"LAYOUT:dlg_sample_controls");
    ASSERT_NE(host_->Create(), nullptr);
  }
  std::unique_ptr<UiApp> app_;
  std::unique_ptr<test::RecordingHost> host_;
};

// CalcTextSize gives {0, 0} for an empty string or a null element. Changing the font to size 24
// must roughly double the width, within an eighth: if the first width is 96, the second must lie
// in 84..108.
TEST_F(Helpers, CalcTextSizeUsesTheElementsFontAndScale) {
  SWindow* edit = host_->FindChildByName(L"edit_name");
  EXPECT_EQ(CalcTextSize(edit, L""), (Size{0, 0}));
  EXPECT_EQ(CalcTextSize(nullptr, L"abc"), (Size{0, 0}));
  Size small = CalcTextSize(edit, L"检测到程序不完整");
  edit->SetAttribute(L"font", L"size:24");
  Size big = CalcTextSize(edit, L"检测到程序不完整");
  EXPECT_NEAR(big.cx, small.cx * 2, small.cx / 8);
  EXPECT_GT(big.cy, small.cy);
}

// Counts OnDrop calls and ignores the paths.
class CountingTarget : public IDropTarget {
 public:
  void OnDrop(const std::vector<std::string>&) override { ++drops; }
  int drops = 0;
};

// One shared target is set on the root and on each element checked, so a drop on lst_files, which
// is not in the list, still lands on that same target exactly once.
TEST_F(Helpers, OneDropTargetForTheWholeTree) {
  auto target = std::make_shared<CountingTarget>();
  RegisterDropTargetTree(host_->GetRoot(), target);
  for (const wchar_t* name : {L"edit_name", L"cbx_level", L"slider_quality"}) {
    EXPECT_EQ(host_->FindChildByName(name)->GetDropTarget(), target);
  }
  EXPECT_EQ(host_->GetRoot()->GetDropTarget(), target);
  host_->InjectDrop(test::CentreOf(*host_, L"lst_files"), {"/a"});
  EXPECT_EQ(target->drops, 1);
}

// The sample layout holds three edits, so three are changed. An edit's context menu event comes
// back cancelled, while a list's does not.
TEST_F(Helpers, EditsLoseTheirContextMenus) {
  EXPECT_EQ(DisableEditContextMenus(host_->GetRoot()), 3);
  EventCtxMenu evt;
  host_->FindChildByName(L"edit_password")->FireEvent(evt);
  EXPECT_TRUE(evt.cancel);
  EventCtxMenu other;
  host_->FindChildByName(L"lst_files")->FireEvent(other);
  EXPECT_FALSE(other.cancel);
}

// ComboHasSelection runs before push_back, and for curSel -1 it selects row 0, which fires a
// second, valid event inside the first. So the inner answer, true, is pushed before the outer one,
// false.
TEST_F(Helpers, ComboHasSelectionPicksTheFirstRowForABadIndex) {
  auto* combo = host_->FindChildByName2<SComboBase>(L"cbx_level");
  std::vector<bool> answers;
  combo->SubscribeEvent(kEvtCBSelChange, [&](EventArgs& e) {
    answers.push_back(ComboHasSelection(e));
    return true;
  });
  EventCBSelChange bad;
  bad.curSel = -1;
  combo->FireEvent(bad);
  EXPECT_EQ(combo->GetCurSel(), 0);  // which raised a good event of its own
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  // Selecting a row from code raises the event again, and this time it has a selection.
  combo->SetCurSel(2);
  EXPECT_EQ(answers.back(), true);
}

// The lambda finds a pixel at y rows of stride bytes plus 4 bytes per pixel, and takes byte 3 as
// alpha. On a 64 px image, (1, 1) lies outside the inscribed ellipse and (32, 32) at its centre. A
// null image gives a null result.
TEST_F(Helpers, RoundImageIsTransparentOutsideTheEllipse) {
  ImagePtr square = app_->LoadIcon(L"ICON_LOGO", 64);
  ASSERT_NE(square, nullptr);
  ImagePtr round = MakeRoundImage(square);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->GetSize(), square->GetSize());
  EXPECT_EQ(MakeRoundImage(nullptr), nullptr);
  auto alpha = [](const Image& img, int x, int y) {
    const auto* p = cairo_image_surface_get_data(img.Surface()) + y * cairo_image_surface_get_stride(img.Surface()) + x * 4;
    return p[3];
  };
  EXPECT_EQ(alpha(*round, 1, 1), 0);
  EXPECT_EQ(alpha(*round, 32, 32), 255);
}

// Each letter becomes a bracket pair of its lower and upper case, while digits, '*' and '.' pass
// through: "*.7Z" becomes "*.7[zZ]".
TEST_F(Helpers, CaseInsensitivePickerPatterns) {
  EXPECT_EQ(CaseInsensitivePattern(L"*.zip"), "*.[zZ][iI][pP]");
  EXPECT_EQ(CaseInsensitivePattern(L"*.7Z"), "*.7[zZ]");
  EXPECT_EQ(CaseInsensitivePattern(L"*.*"), "*.*");
}

// The picker hands out its queued answers in order and returns nullopt once the queue is empty. It
// records every request, the cancelled one included, and the filter patterns reach it unchanged
// with their ';' separator.
TEST_F(Helpers, ScriptedPickerAnswersInOrderThenCancels) {
  auto picker = std::make_shared<ScriptedFilePicker>();
  picker->AddAnswer(std::vector<std::string>{"/tmp/a.zip"});
  app_->SetFilePicker(picker);
  PickRequest req;
  req.filters = {{L"All Files", L"*.zip;*.7z"}};
  EXPECT_EQ(app_->FilePicker().Pick(req), (std::vector<std::string>{"/tmp/a.zip"}));
  EXPECT_EQ(app_->FilePicker().Pick(req), std::nullopt);
  ASSERT_EQ(picker->requests.size(), 2u);
  EXPECT_EQ(picker->requests[0].filters[0].patterns, L"*.zip;*.7z");
}

// The hook is static, shared by every SHostDialog, so it is cleared right after use. With a hook
// set, DoModal returns the hook's value, leaves no window behind and leaves the owner enabled.
TEST_F(Helpers, ModalHookAnswersDialogsOpenedByCode) {
  std::vector<std::wstring> seen;
  SHostDialog::SetModalHook([&](SHostDialog& d) -> std::optional<int> {
    seen.push_back(d.GetLayoutName());
    return 1;
  });
  SHostDialog dlg(L"LAYOUT:dlg_sample");
  EXPECT_EQ(dlg.DoModal(host_->GetHwnd()), 1);
  SHostDialog::SetModalHook(nullptr);
  EXPECT_EQ(seen, std::vector<std::wstring>{L"LAYOUT:dlg_sample"});
  EXPECT_EQ(dlg.GetHwnd(), nullptr);
  EXPECT_TRUE(host_->IsWindowEnabled());
}

// 3 of 5 shows 0.6; reaching the total hides the bar.
TEST_F(Helpers, TaskbarProgressHidesAtTheEnd) {
  TaskbarProgress bar("twzip.desktop");
  bar.SetProgress(3, 5);
  EXPECT_TRUE(bar.Visible());
  EXPECT_DOUBLE_EQ(bar.Value(), 0.6);
  bar.SetProgress(5, 5);
  EXPECT_FALSE(bar.Visible());
}

// Menus: a script posted before tracking runs inside the menu's loop.
class Menus : public Helpers {
 protected:
  // Posts kRunScript before TrackPopupMenu blocks, so the handler runs the script on the active
  // menu from inside the menu loop. A 5 s watchdog fails the test and ends the menu with -5. Each
  // WM_COMMAND's wParam is recorded. After tracking, the timer is killed and pending messages are
  // pumped so anything still queued reaches the handler before the caller checks commands.
  int Track(std::function<void(SMenuEx&)> script) {
    SMenuEx menu;
    EXPECT_TRUE(menu.LoadMenu(L"SMENUEX:menu_sample"));
    host_->handler = [&, script](UINT msg, WPARAM w, LPARAM, LRESULT&) {
      if (msg == test::kRunScript) {
        script(*SMenuEx::Active());
        return true;
      }
      if (msg == WM_TIMER && w == test::kWatchdog) {
        ADD_FAILURE() << "the menu never ended";
        SMenuEx::Active()->EndMenu(-5);
        return true;
      }
      if (msg == WM_COMMAND) commands.push_back(static_cast<int>(w));
      return false;
    };
    host_->SetTimer(test::kWatchdog, 5000);
    PostMessage(host_->GetHwnd(), test::kRunScript, 0, 0);
    int id = menu.TrackPopupMenu(host_->GetHwnd(), {300, 200}, 100);
    host_->KillTimer(test::kWatchdog);
    PumpPendingMessages();
    return id;
  }
  // Centre of the row-th child of the popup's root, from its window rectangle.
  static Point RowCentre(SMenuEx& m, size_t row) {
    Rect r = m.GetPopup()->GetRoot()->GetChild(row)->GetWindowRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::vector<int> commands;
};

// The sample menu has five rows, and the popup is at least 140 wide. Row 3 is disabled, so
// clicking it neither closes the menu nor sends anything. Row 4 gives id 4, which is both returned
// and sent to the owner as WM_COMMAND.
TEST_F(Menus, ChosenItemGoesToTheOwnerAsCommand) {
  int id = Track([](SMenuEx& m) {
    EXPECT_EQ(m.Items().size(), 5u);
    EXPECT_GE(m.GetPopup()->GetSize().cx, 140);
    test::Click(*m.GetPopup(), RowCentre(m, 3));  // disabled: nothing
    test::Click(*m.GetPopup(), RowCentre(m, 4));
  });
  EXPECT_EQ(id, 4);
  EXPECT_EQ(commands, std::vector<int>{4});
}

// Escape ends tracking with 0. A click on the host's list while the menu is up also ends it with
// 0, is not passed on (no selection change) and sends no command.
TEST_F(Menus, EscapeAndOutsideClicksDismiss) {
  EXPECT_EQ(Track([](SMenuEx& m) { m.GetPopup()->InjectKey(WM_KEYDOWN, VK_ESCAPE); }), 0);
  int clicks = 0;
  host_->FindChildByName(L"lst_files")->SubscribeEvent(kEvtLBSelChanged, [&](EventArgs&) { return ++clicks, true; });
  EXPECT_EQ(Track([&](SMenuEx&) { test::Click(*host_, test::CentreOf(*host_, L"lst_files")); }), 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace tw::ui
