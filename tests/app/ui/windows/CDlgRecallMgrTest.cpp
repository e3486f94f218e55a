/*
 * Tests for the CDlgRecallMgr singleton. While any dialog is listed, registered owner windows are
 * disabled, and they are enabled again once the list is empty. Removing a dialog closes the
 * dialogs listed after it in the same chain, newest first, and skips dialogs whose window is gone.
 * FakeDialog writes each Close into the fixture's `closed_` vector and unregisters itself.
 * SHostWnd windows give the fakes real handles whose visibility and enabled state the manager
 * reads.
 */
#include "app/ui/windows/CDlgRecallMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

// A listed dialog that records its Close calls and, like a real dialog,
// leaves the registry when closed.
class FakeDialog : public IDlgRecall {
 public:
  // `log` must outlive the dialog. A null `hwnd` models a dialog whose window has already gone.
  FakeDialog(std::vector<std::string>* log, std::string name, tw::HWND hwnd)
      : log_(log), name_(std::move(name)), hwnd_(hwnd) {}
  // Close calls RemoveDialog on itself, so the manager is re-entered while it is closing dialogs.
  // kDlgEndRecalled is the code a recalled dialog ends with.
  int Close() override {
    log_->push_back(name_);
    CDlgRecallMgr::Instance().RemoveDialog(this);
    return kDlgEndRecalled;
  }
  tw::HWND GetHwnd() const override { return hwnd_; }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  tw::HWND hwnd_;
};

class RecallMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    for (auto* w : {&owner_, &dlgA_, &dlgB_}) {
      *w = std::make_unique<tw::ui::SHostWnd>(L"LAYOUT:dlg_sample");
      ASSERT_NE((*w)->Create(), nullptr);
      (*w)->ShowWindow(tw::SW_SHOWNORMAL);
    }
  }
  // The manager is process-wide, so a dialog a test leaves listed would carry into the next test;
  // this check catches that.
  void TearDown() override { EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u); }

  std::unique_ptr<tw::ui::UiApp> app_;
  std::unique_ptr<tw::ui::SHostWnd> owner_, dlgA_, dlgB_;
  std::vector<std::string> closed_;
};

// Trace: the owner is added twice but registered once, and it is disabled by the first AddDialog.
// Removing `a` closes `b`, so the log holds only "B". `c` has no window, so it is dropped without
// a Close. The list ends empty and the owner is enabled again.
TEST_F(RecallMgr, OwnersStayDisabledUntilTheLastDialogLeaves) {
  auto& mgr = CDlgRecallMgr::Instance();
  mgr.AddOwnerWindow(owner_->GetHwnd());
  mgr.AddOwnerWindow(owner_->GetHwnd());  // listed once
  EXPECT_TRUE(owner_->IsWindowEnabled());
  FakeDialog a(&closed_, "A", dlgA_->GetHwnd()), b(&closed_, "B", dlgB_->GetHwnd()),
      c(&closed_, "C", nullptr);
  mgr.AddDialog(&a);
  EXPECT_FALSE(owner_->IsWindowEnabled());
  mgr.AddDialog(&b);
  mgr.AddDialog(&c);  // its window is gone: removed but never closed
  mgr.RemoveDialog(&a);
  EXPECT_EQ(closed_, (std::vector<std::string>{"B"}));
  EXPECT_TRUE(owner_->IsWindowEnabled());
  EXPECT_EQ(mgr.DialogCount(), 0u);
}

// Removing a dialog that was never listed changes nothing, and the count stays 3. Removing `b`
// closes only the newer `c`, while `a` stays listed and keeps the owner disabled.
TEST_F(RecallMgr, EndingTheMiddleDialogClosesOnlyTheNewerOnesNewestFirst) {
  auto& mgr = CDlgRecallMgr::Instance();
  mgr.AddOwnerWindow(owner_->GetHwnd());
  tw::ui::SHostWnd third(L"LAYOUT:dlg_sample");
  ASSERT_NE(third.Create(), nullptr);
  FakeDialog a(&closed_, "A", dlgA_->GetHwnd()), b(&closed_, "B", dlgB_->GetHwnd()),
      c(&closed_, "C", third.GetHwnd()), unlisted(&closed_, "X", owner_->GetHwnd());
  for (auto* d : {&a, &b, &c}) mgr.AddDialog(d);
  mgr.RemoveDialog(&unlisted);
  EXPECT_EQ(mgr.DialogCount(), 3u);
  mgr.RemoveDialog(&b);
  EXPECT_EQ(closed_, (std::vector<std::string>{"C"}));
  EXPECT_TRUE(mgr.IsListed(&a));
  EXPECT_FALSE(owner_->IsWindowEnabled());  // A is still open
  mgr.RemoveDialog(&a);
  EXPECT_TRUE(owner_->IsWindowEnabled());
}

// The second argument to AddDialog names the window each dialog runs over, and that window decides
// its family. Removing A closes C and then B, newest first, but leaves D and E, which hang off
// `other`. Removing D then drops E without a Close because E's window is null.
TEST_F(RecallMgr, OnlyTheDialogsOpenedOverTheEndingOneOrItsOwnerAreClosed) {
  auto& mgr = CDlgRecallMgr::Instance();
  tw::ui::SHostWnd other(L"LAYOUT:dlg_sample"), third(L"LAYOUT:dlg_sample");
  ASSERT_NE(other.Create(), nullptr);
  ASSERT_NE(third.Create(), nullptr);
  // A runs over the owner; B over A, C over B: A's family. D runs over an
  // unrelated window (a progress window's stop question), E over D.
  FakeDialog a(&closed_, "A", dlgA_->GetHwnd()), b(&closed_, "B", dlgB_->GetHwnd()),
      c(&closed_, "C", third.GetHwnd()), d(&closed_, "D", nullptr), e(&closed_, "E", nullptr);
  mgr.AddDialog(&a, owner_->GetHwnd());
  mgr.AddDialog(&d, other.GetHwnd());
  mgr.AddDialog(&b, dlgA_->GetHwnd());
  mgr.AddDialog(&c, dlgB_->GetHwnd());
  mgr.AddDialog(&e, other.GetHwnd());
  mgr.RemoveDialog(&a);
  EXPECT_EQ(closed_, (std::vector<std::string>{"C", "B"}));
  EXPECT_TRUE(mgr.IsListed(&d));
  EXPECT_TRUE(mgr.IsListed(&e));
  mgr.RemoveDialog(&d);
  EXPECT_EQ(closed_, (std::vector<std::string>{"C", "B"})) << "E has no window left to close";
  EXPECT_EQ(mgr.DialogCount(), 0u);
}

// Order reversed from the other tests: an owner registered while a dialog is already listed is
// disabled at once, not at the next AddDialog.
TEST_F(RecallMgr, OwnerAddedWhileADialogIsOpenIsDisabledAtOnce) {
  auto& mgr = CDlgRecallMgr::Instance();
  FakeDialog a(&closed_, "A", dlgA_->GetHwnd());
  mgr.AddDialog(&a);
  mgr.AddOwnerWindow(owner_->GetHwnd());
  EXPECT_FALSE(owner_->IsWindowEnabled());
  mgr.RemoveDialog(&a);
  EXPECT_TRUE(owner_->IsWindowEnabled());
}

// GetParentWindow returns the newest listed dialog that is visible and not minimized. Failing that
// it returns a visible owner, and failing that null; a hidden owner yields null even when
// registered. Removing `a` also closes the newer `b`, so the log is cleared afterwards.
TEST_F(RecallMgr, ParentIsTheNewestVisibleDialogThenTheOwnerThenNone) {
  auto& mgr = CDlgRecallMgr::Instance();
  owner_->ShowWindow(tw::SW_HIDE);
  mgr.AddOwnerWindow(owner_->GetHwnd());
  EXPECT_EQ(mgr.GetParentWindow(), nullptr);
  owner_->ShowWindow(tw::SW_SHOWNORMAL);
  EXPECT_EQ(mgr.GetParentWindow(), owner_->GetHwnd());
  FakeDialog a(&closed_, "A", dlgA_->GetHwnd()), b(&closed_, "B", dlgB_->GetHwnd());
  mgr.AddDialog(&a);
  mgr.AddDialog(&b);
  EXPECT_EQ(mgr.GetParentWindow(), dlgB_->GetHwnd());
  dlgB_->ShowWindow(tw::SW_MINIMIZE);
  EXPECT_EQ(mgr.GetParentWindow(), dlgA_->GetHwnd());
  dlgA_->ShowWindow(tw::SW_HIDE);
  EXPECT_EQ(mgr.GetParentWindow(), owner_->GetHwnd());
  mgr.RemoveDialog(&a);
  closed_.clear();
}

// The owner is destroyed after registration. AddDialog must then skip its handle rather than
// disable it, and GetParentWindow finds no parent.
TEST_F(RecallMgr, DeadOwnersAreForgotten) {
  auto& mgr = CDlgRecallMgr::Instance();
  auto gone = std::make_unique<tw::ui::SHostWnd>(L"LAYOUT:dlg_sample");
  ASSERT_NE(gone->Create(), nullptr);
  gone->ShowWindow(tw::SW_SHOWNORMAL);
  mgr.AddOwnerWindow(gone->GetHwnd());
  gone.reset();
  FakeDialog a(&closed_, "A", nullptr);
  mgr.AddDialog(&a);  // disabling a dead window must not touch freed memory
  EXPECT_EQ(mgr.GetParentWindow(), nullptr);
  mgr.RemoveDialog(&a);
}

}  // namespace
