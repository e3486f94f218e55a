/*
 * Runs the extract dialog SDlgFileDeCompress offscreen under a temporary home. A message-only main
 * window takes ownership of the records the dialog posts and counts release requests. Open builds
 * and opens the dialog, fails the test if the app gathered any error texts, and starts the listing
 * in preview mode; WaitListed then pumps until that listing ends. Helpers drive the dialog by
 * child name (Command), by injected mouse input at a row (ClickRow, DoubleClickRow), and read its
 * rows back (Names, RowOf). TearDown destroys the dialog before the toast instance, the main
 * window and the app.
 */
#pragma once
// The extract dialog offscreen, over archives the fixtures script made, with
// a stand-in main window that keeps what the dialog sends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/archive/ArchiveParams.h"
#include "app/archive/dialogs/CZipAdpter.h"
#include "app/archive/dialogs/SDlgFileDeCompress.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/win/Messages.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"

class ExtractDialogFixture : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    app_ = shelltest::MakeProgramApp(true);
    // For UM_START_EXTRACT, both message parameters are heap objects whose ownership passes here;
    // reset frees any earlier pair. For UM_RELEASE_WINDOW_HANDLE, the handler counts the request
    // and keeps lparam, so the close test can expect exactly one release with flag 1.
    main_ = tw::CreateMessageWindow(L"TestMainWindow", L"", [this](tw::HWND h, tw::UINT msg, tw::WPARAM w, tw::LPARAM l) {
      if (msg == tw::core::UM_START_EXTRACT) {
        record_.reset(reinterpret_cast<tw::archive::FileUnCompressParam*>(w));
        started_.reset(reinterpret_cast<std::vector<std::wstring>*>(l));
        return tw::LRESULT{0};
      }
      if (msg == tw::core::UM_RELEASE_WINDOW_HANDLE) {
        ++releases_;
        releaseFlag_ = l;
        return tw::LRESULT{0};
      }
      return tw::DefWindowProc(h, msg, w, l);
    });
  }
  void TearDown() override {
    // The dialog goes first, while the main window and app it was built against still exist.
    dialog_.reset();
    tw::ui::SDlgToastOwn::DestroyInstance();
    tw::DestroyWindow(main_);
    app_.reset();
    TempHome::TearDown();
  }

  tw::archive::SDlgFileDeCompress& Open(std::vector<std::wstring> archives, int mode) {
    dialog_ = std::make_unique<tw::archive::SDlgFileDeCompress>(std::move(archives), main_, mode, false, true);
    EXPECT_TRUE(dialog_->Open());
    std::wstring errors;
    for (const auto& e : app_->Errors()) errors += e.Text() + L"\n";
    EXPECT_TRUE(errors.empty()) << tw::ui::Narrow(errors);
    // Only preview mode lists the archive; other modes open without starting a worker.
    if (mode == tw::archive::SDlgFileDeCompress::kModePreview) dialog_->StartListing();
    return *dialog_;
  }
  bool WaitListed() {
    // Gives up after 120000 ms and returns false if the listing is still running.
    return twtest::PumpUntil([&] { return !dialog_->IsListing(); }, 120000);
  }
  void Command(const wchar_t* name) {
    tw::ui::SWindow* w = dialog_->FindChildByName(name);
    ASSERT_NE(w, nullptr) << tw::ui::Narrow(name);
    tw::ui::EventCmd e;
    e.sender = w;
    e.senderName = name;
    e.senderId = w->GetID();
    // Delivers the command event that a click on that child would raise, without hit testing or
    // layout.
    dialog_->OnEvent(e);
  }
  // Real input at the row's middle, as a person clicks.
  void ClickRow(int row, unsigned keys = 0) {
    // Move, down, up in that order, so hover and press state are set as for a real click. The down
    // message also carries MK_LBUTTON together with any modifier keys.
    const tw::ui::Point p = RowPoint(row);
    dialog_->InjectMouse(tw::ui::WM_MOUSEMOVE, p, keys);
    dialog_->InjectMouse(tw::ui::WM_LBUTTONDOWN, p, tw::ui::MK_LBUTTON | keys);
    dialog_->InjectMouse(tw::ui::WM_LBUTTONUP, p, keys);
  }
  // A whole click first, then the double-click and its button-up, as the system delivers them. The
  // final pump runs anything the dialog posted in response.
  void DoubleClickRow(int row) {
    const tw::ui::Point p = RowPoint(row);
    ClickRow(row);
    dialog_->InjectMouse(tw::ui::WM_LBUTTONDBLCLK, p, tw::ui::MK_LBUTTON);
    dialog_->InjectMouse(tw::ui::WM_LBUTTONUP, p, 0);
    tw::PumpPendingMessages();
  }
  // EnsureVisible can scroll the list, and UpdateLayout makes GetItemRect reflect that scroll
  // before the point is taken 60 px into the row.
  tw::ui::Point RowPoint(int row) {
    tw::ui::SMCListViewEx* list = dialog_->List();
    list->EnsureVisible(row);
    dialog_->UpdateLayout();
    const tw::ui::Rect r = list->GetItemRect(row);
    return {r.left + 60, (r.top + r.bottom) / 2};
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> out;
    // Before the dialog has an adapter there are no rows, so the result is empty.
    if (!dialog_->Adapter()) return out;
    for (tw::archive::ArchiveEntry* e : dialog_->Adapter()->Entries()) out.push_back(e->goUp ? L".." : e->name);
    return out;
  }
  int RowOf(const std::wstring& name) const {
    const auto names = Names();
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
      if (names[i] == name) return i;
    return -1;
  }

  std::unique_ptr<tw::ui::UiApp> app_;
  tw::HWND main_ = nullptr;
  std::unique_ptr<tw::archive::SDlgFileDeCompress> dialog_;
  // Owns the param posted with UM_START_EXTRACT; it stays null until one arrives.
  std::unique_ptr<tw::archive::FileUnCompressParam> record_;
  std::unique_ptr<std::vector<std::wstring>> started_;
  // Count of UM_RELEASE_WINDOW_HANDLE messages; releaseFlag_ keeps the last lparam.
  int releases_ = 0;
  tw::LPARAM releaseFlag_ = 0;
};
