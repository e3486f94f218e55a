// The password and name-conflict dialogs offscreen: their faces in English,
// typing, the eye button, wrong and right passwords, every conflict answer,
// and the cancel flag a job's owner raises.
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "app/archive/FileBit7zHandle.h"
#include "app/archive/dialogs/ask/ArchivePasswordCheck.h"
#include "app/archive/dialogs/ask/CJobAsks.h"
#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"
#include "app/archive/dialogs/ask/SDlgFileNameSampleHandle.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/host/UiMessages.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/dialogs/ask/DialogDriver.h"
#include "tests/app/archive/dialogs/ask/TestArchives.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
// Red expected in the drawn error line; the snapshot check below needs more than 10 pixels of it
// inside that line's rectangle.
const tw::ui::Color kRed{0xF7, 0x38, 0x38, 255};
using tw::testing::TempFolder;
using tw::ui::SHostDialog;
using tw::ui::test::kBlue;
using tw::ui::test::kWhite;
using HookGuard = tw::ui::test::ModalHookGuard;
using twtest::ClickElement;
using twtest::ElementShown;
using twtest::MakeEncrypted;
using twtest::TypeText;

// Each test gets a fresh UI app and a temp folder where its archives are made; the app's Tr
// becomes the global text translator, so the dialog texts compared below pass through it.
class AskDialogs : public ::testing::Test {
 protected:
  // The translator lambda captures this, so TearDown clears it before app_ is destroyed with the
  // fixture.
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    SetTextTranslator([this](const std::wstring& t) { return app_->Tr(t); });
  }
  void TearDown() override {
    SetTextTranslator(nullptr);
    // Every dialog ended by DoModal, by the hook or by the cancel flag must have left the recall
    // manager; a count above zero means one stayed registered after its test.
    EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u);
  }
  // No null check: the password dialog must have a child named add_password of type SEdit.
  tw::ui::SEdit& Edit(SHostDialog& d) { return *d.FindChildByName2<tw::ui::SEdit>(L"add_password"); }

  tw::testing::UserFolders folders;
  TempFolder work;
  std::unique_ptr<tw::ui::UiApp> app_;
};

TEST_F(AskDialogs, PasswordFaceTypingTheEyeAndEsc) {
  const std::wstring archive = MakeEncrypted(work, "x.7z", false);
  SDlgFileInputPassword dlg(archive, nullptr);
  bool seen = false;
  // The hook runs on the dialog's thread once it is shown; returning nullopt leaves the dialog
  // running, so the Esc injected at the end decides DoModal's result.
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    seen = true;
    EXPECT_EQ(d.FindChildByName(L"title_name")->GetWindowText(), L"Enter the archive password");
    EXPECT_EQ(d.FindChildByName(L"current_file_name")->GetWindowText(), L"Archive: x.7z");
    EXPECT_EQ(Edit(d).GetCueText(), L"Enter the password");
    EXPECT_FALSE(ElementShown(d, L"password_error"));
    EXPECT_TRUE(Edit(d).IsFocused());
    TypeText(d, L"abcdefghijklmnopq");  // 17 characters
    // Seventeen characters go in but sixteen stay, so the edit keeps at most 16 and drops the q.
    EXPECT_EQ(Edit(d).GetWindowText(), L"abcdefghijklmnop");
    EXPECT_TRUE(Edit(d).IsPassword());
    // Each click on the eye toggles the mask: the first shows the plain text, the second hides it
    // again.
    ClickElement(d, L"btn_view_password1");
    EXPECT_FALSE(Edit(d).IsPassword());
    EXPECT_EQ(Edit(d).GetShownText(), L"abcdefghijklmnop");
    ClickElement(d, L"btn_view_password1");
    EXPECT_TRUE(Edit(d).IsPassword());
    // Masked, each of the 16 characters is drawn as U+25CF.
    EXPECT_EQ(Edit(d).GetShownText(), std::wstring(16, L'\u25CF'));
    // Empty input is not checked: the hint shows and the dialog stays.
    Edit(d).SetWindowText(L"");
    ClickElement(d, L"btn_set_ok");
    EXPECT_TRUE(ElementShown(d, L"password_error"));
    EXPECT_EQ(d.FindChildByName(L"password_error")->GetWindowText(), L"Please enter the password");
    // IsChecking false shows that empty input started no password check.
    EXPECT_FALSE(dynamic_cast<SDlgFileInputPassword&>(d).IsChecking());
    // Drawn: the red line, the blue button, the eye.
    const tw::ui::OffscreenSurface* shot = twtest::Snapshot(d, "password_dialog.png");
    EXPECT_NE(shot, nullptr);
    if (shot) {
      // The error line needs more than 10 red pixels, the OK button more than 500 blue ones, and
      // the eye more than 10 counted by CountInk against white.
      EXPECT_GT(twtest::CountColor(*shot, d.FindChildByName(L"password_error")->GetWindowRect(), kRed, 60), 10);
      EXPECT_GT(twtest::CountColor(*shot, d.FindChildByName(L"btn_set_ok")->GetWindowRect(), kBlue, 70), 500);
      EXPECT_GT(twtest::CountInk(*shot, d.FindChildByName(L"btn_view_password1")->GetWindowRect(), kWhite), 10);
    }
    d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_ESCAPE);
    return std::nullopt;
  });
  // Esc ends the dialog with kDlgEndClose, and no password is returned.
  EXPECT_EQ(dlg.DoModal(), kDlgEndClose);
  EXPECT_TRUE(seen);
  EXPECT_EQ(dlg.Password(), L"");
}

TEST_F(AskDialogs, WrongPasswordSaysSoThenTheRightOneIsAccepted) {
  // Both archive kinds run: with encrypted names the listing itself needs the password, without
  // them only the data does, and the dialog must reject "wrong" in both.
  for (bool encryptNames : {false, true}) {
    SCOPED_TRACE(encryptNames);
    const std::wstring archive = MakeEncrypted(work, encryptNames ? "names.7z" : "data.7z", encryptNames);
    SDlgFileInputPassword dlg(archive, nullptr);
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      TypeText(d, L"wrong");
      ClickElement(d, L"btn_set_ok");
      // The step waits until the error line shows, because the check started by OK ends after the
      // click returns; it then retries with the right password.
      twtest::DriveDialog(d, {
        {[](SHostDialog& d) { return ElementShown(d, L"password_error"); },
         [&](SHostDialog& d) {
           EXPECT_EQ(d.FindChildByName(L"password_error")->GetWindowText(), L"Wrong password, please try again");
           EXPECT_EQ(Edit(d).GetWindowText(), L"wrong") << "the text stays";
           // Focusing the edit hides the line.
           EXPECT_FALSE(Edit(d).IsFocused());
           ClickElement(d, L"add_password");
           EXPECT_FALSE(ElementShown(d, L"password_error"));
           Edit(d).SetWindowText(L"");
           TypeText(d, L"right");
           ClickElement(d, L"btn_set_ok");
         }},
      });
      return std::nullopt;
    });
    // The second OK passes the check, so DoModal ends with kDlgEndOk and Password returns what was
    // typed.
    EXPECT_EQ(dlg.DoModal(), kDlgEndOk);
    EXPECT_EQ(dlg.Password(), L"right");
  }
}

TEST_F(AskDialogs, TheCancelFlagEndsThePasswordDialogBeforeAndWhileItRuns) {
  const std::wstring archive = MakeEncrypted(work, "x.7z", false);
  // First case: a flag already raised makes DoModal end at once with kDlgEndRecalled.
  std::atomic<bool> cancelled{true};
  {
    SDlgFileInputPassword dlg(archive, nullptr);
    dlg.SetCancelFlag(&cancelled);
    EXPECT_EQ(dlg.DoModal(), kDlgEndRecalled);
  }
  cancelled = false;
  SDlgFileInputPassword dlg(archive, nullptr);
  dlg.SetCancelFlag(&cancelled);
  // Declared outside the hook so it can be joined after DoModal returns; the flag and the thread
  // both outlive the dialog.
  std::thread raiser;
  HookGuard hook([&](SHostDialog&) -> std::optional<int> {
    // The flag is raised from another thread while the dialog runs its loop, and the dialog must
    // notice it and end the same way.
    raiser = std::thread([&] { cancelled = true; });
    return std::nullopt;
  });
  EXPECT_EQ(dlg.DoModal(), kDlgEndRecalled);
  raiser.join();
}

TEST_F(AskDialogs, PasswordCheckTestsOneItemOfEveryKind) {
  struct Case {
    const char* name;
    bool encryptNames;
    int format;
  } cases[] = {{"d.7z", false, Format7z}, {"n.7z", true, Format7z}, {"z.zip", false, FormatZip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring archive = MakeEncrypted(work, c.name, c.encryptNames, c.format);
    // go is a keep-going flag, not a cancel flag: true lets the check run, and false makes even
    // the right password give Stopped.
    std::atomic<bool> go{true};
    EXPECT_EQ(CheckArchivePassword(archive, nullptr, L"right", &go), PasswordCheckResult::Right);
    EXPECT_EQ(CheckArchivePassword(archive, nullptr, L"wrong", &go), PasswordCheckResult::Wrong);
    go = false;
    EXPECT_EQ(CheckArchivePassword(archive, nullptr, L"right", &go), PasswordCheckResult::Stopped);
  }
  // Damaged input is a wrong password, never a crash.
  std::ofstream(work / "bad.7z") << "7z\xBC\xAF\x27\x1C garbage";
  EXPECT_EQ(CheckArchivePassword(tw::Utf8ToWideLossy(work / "bad.7z"), nullptr, L"right", nullptr),
            PasswordCheckResult::Wrong);
}

// Takes size before time, but ConflictFileInfo's aggregate order is path, name, time, size, so the
// return swaps the last two.
ConflictFileInfo Info(const std::wstring& path, const std::wstring& name, const std::wstring& size,
                      const std::wstring& time) {
  return {path, name, time, size};
}

// Each button and Esc are tried on a fresh dialog; each must end DoModal with its own code, and
// ChoiceFor maps that code to the matching choice, with Esc and the close button sharing
// kConflictClose.
TEST_F(AskDialogs, ConflictFaceAndEveryAnswer) {
  const std::wstring existing = L"/home/user/Documents/报告/report.txt";
  struct Case {
    const wchar_t* button;  // null: Esc
    int code;
    NameConflictChoice choice;
  } cases[] = {
      {L"btn_file_replace", kConflictReplace, NameConflictChoice::Replace},
      {L"btn_file_allreplace", kConflictReplaceAll, NameConflictChoice::ReplaceAll},
      {L"btn_file_skip", kConflictSkip, NameConflictChoice::Skip},
      {L"btn_file_allskip", kConflictSkipAll, NameConflictChoice::SkipAll},
      {L"btn_file_rename", kConflictRename, NameConflictChoice::Rename},
      {L"btn_file_allrename", kConflictRenameAll, NameConflictChoice::RenameAll},
      {L"btn_file_cancel", kConflictCancel, NameConflictChoice::Cancel},
      {L"btn_close", kConflictClose, NameConflictChoice::Close},
      {nullptr, kConflictClose, NameConflictChoice::Close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The first Info is the existing file and the second the extracted one: head1 shows the
    // second's size and time, head2 the first's name, size and time, and tv_sameNameFile the
    // existing path whole.
    SDlgFileNameSampleHandle dlg(Info(existing, L"report.txt", L"1.5KB", L"2024-3-7 9:5:1"),
                                 Info(L"/tmp/x/report.txt", L"report.txt", L"2KB", L"2025-12-1 10:00:00"));
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      EXPECT_EQ(d.FindChildByName(L"title_name")->GetWindowText(), L"File name conflict");
      EXPECT_EQ(d.FindChildByName(L"tv_sameNameFile")->GetWindowText(), existing);
      EXPECT_EQ(d.FindChildByName(L"head1_fileSize")->GetWindowText(), L"2KB");
      EXPECT_EQ(d.FindChildByName(L"head1_fileTime")->GetWindowText(), L"2025-12-1 10:00:00");
      EXPECT_EQ(d.FindChildByName(L"head2_fileName")->GetWindowText(), L"report.txt");
      EXPECT_EQ(d.FindChildByName(L"head2_fileSize")->GetWindowText(), L"1.5KB");
      EXPECT_EQ(d.FindChildByName(L"head2_fileTime")->GetWindowText(), L"2024-3-7 9:5:1");
      EXPECT_EQ(d.FindChildByName(L"btn_file_allrename")->GetWindowText(), L"Rename all");
      // The snapshot and layout checks run only in the Replace case.
      if (c.code == kConflictReplace) {
        const tw::ui::OffscreenSurface* shot = twtest::Snapshot(d, "conflict_dialog.png");
        EXPECT_NE(shot, nullptr);
        // Every text and button lies inside the window and is drawn.
        for (const wchar_t* name : {L"tv_sameNameFile", L"head1_fileName", L"head2_fileTime", L"btn_file_replace",
                                    L"btn_file_cancel"}) {
          SCOPED_TRACE(std::wstring(name).size());
          const tw::ui::Rect r = d.FindChildByName(name)->GetWindowRect();
          // Right and bottom edges may not pass the dialog's size, so no listed element is clipped
          // by the window.
          EXPECT_LE(r.right, d.GetSize().cx);
          EXPECT_LE(r.bottom, d.GetSize().cy);
          if (shot) { EXPECT_GT(twtest::CountInk(*shot, r, kWhite), 10); }
        }
        // The "all" buttons and cancel wear the blue text of their style.
        if (shot) { EXPECT_GT(twtest::CountColor(*shot, d.FindChildByName(L"btn_file_allskip")->GetWindowRect(), kBlue, 60), 5); }
      }
      if (c.button) {
        ClickElement(d, c.button);
      } else {
        d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_ESCAPE);
      }
      return std::nullopt;
    });
    const int code = dlg.DoModal();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(CJobAsks::ChoiceFor(code), c.choice);
  }
}

// With a fake width of 10 per character, "/a/b.txt" is 80 of 100 and stays whole, while the
// 17-character path (170) is cut to 7 characters plus three dots, 100 in all.
TEST_F(AskDialogs, ALongPathIsCutWithDotsAndTheTooltipHoldsItWhole) {
  const auto width = [](const std::wstring& text) { return static_cast<int>(text.size()) * 10; };
  EXPECT_EQ(FitPathText(L"/a/b.txt", 100, width), L"/a/b.txt");
  EXPECT_EQ(FitPathText(L"/abcdefghijklmnop", 100, width), L"/abcdef...");
  // 300 wide characters make the path too long for the label, so it must be shown cut.
  const std::wstring path = L"/home/user/" + std::wstring(300, L'长') + L"/report.txt";
  SDlgFileNameSampleHandle dlg(Info(path, L"report.txt", L"1KB", L"2024-1-1 0:00:00"),
                               Info(L"/t/report.txt", L"report.txt", L"1KB", L"2024-1-1 0:00:00"));
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    const std::wstring shown = d.FindChildByName(L"tv_sameNameFile")->GetWindowText();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    // rfind from position 0 can only match at the start, so the shown text without its dots must
    // be a prefix of the path.
    EXPECT_EQ(path.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    EXPECT_EQ(d.FindChildByName(L"tv_sameNameFile")->GetToolTipText(), path);
    // Returning a code from the hook ends the dialog with that code, with no click needed.
    return kConflictSkip;
  });
  EXPECT_EQ(dlg.DoModal(), kConflictSkip);
}

TEST_F(AskDialogs, FileInfoGivesTheWholeNameSizeAndLocalTimeWithoutLeadingZeros) {
  const fs::path file = work / "report.txt";
  // 1536 bytes is 1.5 times 1024, which ForFile shows as 1.5KB.
  std::ofstream(file) << std::string(1536, 'x');
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  // tm_mon counts from zero and tm_year from 1900; tm_isdst -1 lets mktime decide on daylight
  // saving, so the local time set here is the local time ForFile prints.
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 1;
  tm.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  // Sets access and modification time alike; the expected text drops every leading zero of month,
  // day, hour, minute and second.
  ASSERT_EQ(::utimes(file.c_str(), times), 0);
  const ConflictFileInfo info = ConflictFileInfo::ForFile(tw::Utf8ToWideLossy(file.string()));
  EXPECT_EQ(info.name, L"report.txt");
  EXPECT_EQ(info.size, L"1.5KB");
  EXPECT_EQ(info.time, L"2024-3-7 9:5:1");
  // A missing file gives an empty name rather than an error.
  EXPECT_EQ(ConflictFileInfo::ForFile(L"/no/such/file").name, L"");
}

TEST_F(AskDialogs, CancelledAsksAnswerAtOnceWithoutADialog) {
  CJobAsks asks;
  // After Cancel neither ask opens a dialog: the hook would set opened, and the password ask
  // returns empty while the conflict ask returns Cancel.
  asks.Cancel();
  bool opened = false;
  HookGuard hook([&](SHostDialog&) -> std::optional<int> {
    opened = true;
    return kDlgEndOk;
  });
  EXPECT_EQ(asks.AskPassword(nullptr, {L"/x.7z", nullptr, nullptr}), L"");
  EXPECT_EQ(asks.AskNameConflict(nullptr, L"/a", L"/b"), NameConflictChoice::Cancel);
  EXPECT_FALSE(opened);
}

TEST_F(AskDialogs, AnsweringOneJobsQuestionLeavesAnotherJobsQuestionOpen) {
  std::ofstream(work / "a.txt") << "a";
  std::ofstream(work / "b.txt") << "b";
  // Job A's question is answered once job B's is open too; job B's once
  // job A has its answer.
  std::atomic<int> open{0};
  std::atomic<bool> aAnswered{false};
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    // fetch_add returns the count before the increment, so 0 marks the first hook, job A's dialog,
    // which waits until both dialogs are open before it skips.
    if (open.fetch_add(1) == 0) {
      twtest::DriveDialog(d, {{[&](SHostDialog&) { return open.load() == 2; },
                               [](SHostDialog& dlg) { ClickElement(dlg, L"btn_file_skip"); }}});
    } else {
      // Job B's dialog waits until A's thread has stored its answer, then replaces; getting
      // Replace shows that A's answer did not close B's dialog.
      twtest::DriveDialog(d, {{[&](SHostDialog&) { return aAnswered.load(); },
                               [](SHostDialog& dlg) { ClickElement(dlg, L"btn_file_replace"); }}});
    }
    return std::nullopt;
  });
  CJobAsks jobA, jobB;
  // Both start as Close, which neither scripted answer gives, so a question left unanswered shows
  // up as a failure.
  std::atomic<NameConflictChoice> a{NameConflictChoice::Close}, b{NameConflictChoice::Close};
  const std::wstring fileA = tw::Utf8ToWideLossy(work / "a.txt"), fileB = tw::Utf8ToWideLossy(work / "b.txt");
  std::thread ta([&] {
    a = jobA.AskNameConflict(nullptr, fileA, fileA);
    aAnswered = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (open.load() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  std::thread tb([&] { b = jobB.AskNameConflict(nullptr, fileB, fileB); });
  ta.join();
  tb.join();
  EXPECT_EQ(a.load(), NameConflictChoice::Skip);
  EXPECT_EQ(b.load(), NameConflictChoice::Replace) << "job B's question was recalled by job A's answer";
}

}  // namespace
