/*
 * Drives SHostDialog's modal loop through ScriptedDialog, which posts itself a script message on
 * WM_INITDIALOG, so each test acts from inside DoModal and reads the code it returns. The cases
 * cover codes from buttons, keys, WM_CLOSE and EndDialog, owner disabling, a SendMessage from
 * another thread served during the loop, nested dialogs, a dialog on a worker thread, deleting the
 * dialog mid-loop and WM_QUIT. A test that never ends its dialog fails through the 10 s watchdog
 * instead of hanging.
 */
#include "platform/ui/host/SHostDialog.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/win/WorkerThread.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

class HostDialog : public ::testing::Test {
 protected:
  void SetUp() override { app_ = test::MakeApp(); }
  std::unique_ptr<UiApp> app_;
};

// A button's id becomes the code. The window is destroyed but the object survives, and the last
// event it saw is the command.
TEST_F(HostDialog, ButtonsWithIdsOneTwoAndEightEndIt) {
  struct Case {
    const wchar_t* button;
    int code;
  } cases[] = {{L"btn_ok", 1}, {L"btn_no", 2}, {L"btn_close", 8}};
  for (const auto& c : cases) {
    test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
    dlg.script = [&](test::ScriptedDialog& d) { d.Click(c.button); };
    EXPECT_EQ(dlg.DoModal(), c.code) << c.button;
    EXPECT_EQ(dlg.GetHwnd(), nullptr);  // the window is gone, the object is not
    EXPECT_EQ(dlg.events.back(), kEvtCmd);
  }
}

// 'Q' matches no button and is passed over. Escape gives 8, Return gives 1, and 'N' in either case
// gives 2.
TEST_F(HostDialog, AcceleratorsPressTheirButtons) {
  struct Case {
    UINT key;
    int code;
  } cases[] = {{VK_ESCAPE, 8}, {VK_RETURN, 1}, {'N', 2}, {'n', 2}};
  for (const auto& c : cases) {
    test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
    dlg.script = [&](test::ScriptedDialog& d) {
      d.InjectKey(WM_KEYDOWN, 'Q');  // no button takes it
      d.InjectKey(WM_KEYDOWN, c.key);
    };
    EXPECT_EQ(dlg.DoModal(), c.code) << c.key;
  }
}

// WM_CLOSE ends the dialog with 2. EndDialog returns any code given, such as 77.
TEST_F(HostDialog, CloseEndsWithCancelAndCodeCanEndIt) {
  test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
  dlg.script = [](test::ScriptedDialog& d) { d.SendMessage(WM_CLOSE); };
  EXPECT_EQ(dlg.DoModal(), 2);
  test::ScriptedDialog other(L"LAYOUT:dlg_sample");
  other.script = [](test::ScriptedDialog& d) { d.EndDialog(77); };
  EXPECT_EQ(other.DoModal(), 77);
}

// A subscriber returning true handles btn_ok's command, so the dialog keeps running. The unhandled
// btn_no then ends it with 2.
TEST_F(HostDialog, HandledCommandDoesNotEndIt) {
  test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
  int clicks = 0;
  dlg.script = [&](test::ScriptedDialog& d) {
    d.FindChildByName(L"btn_ok")->SubscribeEvent(kEvtCmd, [&](EventArgs&) {
      ++clicks;
      return true;
    });
    d.Click(L"btn_ok");
    d.Click(L"btn_no");
  };
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_EQ(clicks, 1);
}

// The owner is disabled while the loop runs and enabled again once DoModal returns.
TEST_F(HostDialog, OwnerIsDisabledWhileItRuns) {
  test::RecordingHost owner(L"LAYOUT:dlg_sample");
  ASSERT_NE(owner.Create(), nullptr);
  owner.ShowWindow(SW_SHOWNORMAL);
  test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
  bool disabledInside = false;
  dlg.script = [&](test::ScriptedDialog& d) {
    disabledInside = !owner.IsWindowEnabled();
    d.EndDialog(1);
  };
  EXPECT_EQ(dlg.DoModal(owner.GetHwnd()), 1);
  EXPECT_TRUE(disabledInside);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// The worker's SendMessage blocks until the dialog's thread answers, so the modal loop must serve
// messages sent from other threads. The handler answers 41 + 1 = 42 and ends the dialog with 5.
// The worker is started from the script and joined after DoModal.
TEST_F(HostDialog, WorkersSendIsServedWhileTheDialogRuns) {
  test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
  std::atomic<LRESULT> answer{0};
  WorkerThread worker;
  dlg.handler = [&](UINT msg, WPARAM w, LPARAM, LRESULT& r) {
    if (msg != WM_USER + 5) return false;
    r = static_cast<LRESULT>(w + 1);
    dlg.EndDialog(5);
    return true;
  };
  dlg.script = [&](test::ScriptedDialog& d) {
    HWND hwnd = d.GetHwnd();
    worker = WorkerThread([hwnd, &answer] { answer = SendMessage(hwnd, WM_USER + 5, 41, 0); });
  };
  EXPECT_EQ(dlg.DoModal(), 5);
  worker.Join();
  EXPECT_EQ(answer.load(), 42);
}

// The inner dialog ends the outer one with 3 while it still runs itself. The outer loop stays
// alive until the inner ends with 4, and as the inner's owner the outer is disabled meanwhile.
TEST_F(HostDialog, EndingAnOuterDialogWaitsForTheInnerOne) {
  test::ScriptedDialog outer(L"LAYOUT:dlg_sample");
  test::ScriptedDialog inner(L"LAYOUT:dlg_sample");
  int innerCode = 0;
  bool outerEnabledInside = true;
  outer.script = [&](test::ScriptedDialog& o) { innerCode = inner.DoModal(o.GetHwnd()); };
  inner.script = [&](test::ScriptedDialog& i) {
    outerEnabledInside = outer.IsWindowEnabled();
    outer.EndDialog(3);  // the outer loop ends only after this one
    EXPECT_TRUE(outer.IsInModalLoop());
    i.EndDialog(4);
  };
  EXPECT_EQ(outer.DoModal(), 3);
  EXPECT_EQ(innerCode, 4);
  EXPECT_FALSE(outerEnabledInside);
  EXPECT_EQ(outer.GetHwnd(), nullptr);
  EXPECT_EQ(inner.GetHwnd(), nullptr);
}

// The dialog runs its whole modal loop on a worker thread while this thread creates and scales a
// host of its own. Its results are read only after Join.
TEST_F(HostDialog, RunsOnAWorkerThreadToo) {
  int code = 0;
  std::vector<int> clicks;
  WorkerThread worker([&] {
    test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
    dlg.script = [](test::ScriptedDialog& d) { d.Click(L"btn_no"); };
    code = dlg.DoModal();
    clicks = dlg.events;
  });
  // Meanwhile the UI thread builds windows of its own.
  test::RecordingHost host(L"LAYOUT:dlg_sample_controls");
  // The second argument is the scale percent, as in the minimum-size test of the window tests.
  ASSERT_NE(host.Create(nullptr, 125), nullptr);
  worker.Join();
  EXPECT_EQ(code, 2);
  EXPECT_EQ(clicks.back(), kEvtCmd);
}

// raw keeps the pointer because dlg is reset inside the loop. DoModal then returns -1, the
// dialog's window is gone and the owner is enabled again.
TEST_F(HostDialog, DeletingTheDialogWhileItRunsEndsDoModalSafely) {
  // The exit path deletes open dialogs from another window's handler, which
  // runs inside the dialog's own modal loop.
  auto dlg = std::make_unique<test::ScriptedDialog>(L"LAYOUT:dlg_sample");
  test::RecordingHost main(L"LAYOUT:dlg_sample_controls");
  ASSERT_NE(main.Create(), nullptr);
  main.handler = [&](UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_USER + 9) return false;
    dlg.reset();
    return true;
  };
  HWND dlgHwnd = nullptr;
  dlg->script = [&](test::ScriptedDialog& d) {
    dlgHwnd = d.GetHwnd();
    PostMessage(main.GetHwnd(), WM_USER + 9, 0, 0);
  };
  test::ScriptedDialog* raw = dlg.get();
  EXPECT_EQ(raw->DoModal(main.GetHwnd()), -1);
  EXPECT_EQ(dlg, nullptr);
  EXPECT_FALSE(IsWindow(dlgHwnd));
  EXPECT_TRUE(main.IsWindowEnabled());
}

// A quit message posted inside the loop ends DoModal with -1.
TEST_F(HostDialog, QuitEndsTheModalLoop) {
  test::ScriptedDialog dlg(L"LAYOUT:dlg_sample");
  dlg.script = [](test::ScriptedDialog&) { PostQuitMessage(9); };
  EXPECT_EQ(dlg.DoModal(), -1);
}

}  // namespace
}  // namespace tw::ui
