// Extract jobs with the real password and name-conflict dialogs on their
// worker, answered through the modal hook as a person would.
#include "app/archive/jobs/MainWindowJobUi.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"
#include "app/archive/dialogs/ask/SDlgFileNameSampleHandle.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/base/PartFile.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/dialogs/ask/DialogDriver.h"
#include "tests/app/archive/dialogs/ask/TestArchives.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestFiles.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
using tw::testing::ReadFile;
using tw::testing::TempFolder;
using tw::ui::SHostDialog;
using HookGuard = tw::ui::test::ModalHookGuard;

// Runs extract jobs through MainWindowJobUi with a message window as their main window, whose
// handler counts the UM_RELEASE_WINDOW_HANDLE messages that mark a job's end.
class JobAsks : public ::testing::Test {
 protected:
  // The UI app is made before the window, and the settings flags are reset so each test's jobs
  // start alike.
  JobAsks() {
    app_ = tw::ui::test::MakeApp();
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = false;
    // The handler answers every message with 0 and only counts releases; Extract's pump loop waits
    // on this count.
    main_ = tw::CreateMessageWindow(L"TwTestMain", L"", [this](tw::HWND, tw::UINT msg, tw::WPARAM, tw::LPARAM) {
      if (msg == UM_RELEASE_WINDOW_HANDLE) ++released_;
      return tw::LRESULT{0};
    });
  }
  // The job is destroyed before its main window, and by then every dialog it opened must be
  // closed, which the recall manager's count checks.
  ~JobAsks() override {
    job_.reset();
    tw::DestroyWindow(main_);
    EXPECT_EQ(CDlgRecallMgr::Instance().DialogCount(), 0u);
  }
  // Extracts beside the archive and waits for the job's end, serving this thread meanwhile.
  void Extract(const std::wstring& archive) {
    // Reset per call so a release from an earlier extraction cannot end the wait at once.
    released_ = 0;
    // Replacing job_ destroys the previous job, if any, after the new one is built.
    job_ = std::make_unique<FileUnCompressAction>(std::make_shared<MainWindowJobUi>(main_));
    FileUnCompressParam record;
    record.mode = 2;
    job_->Start({archive}, record);
    // The dialogs are served on this thread, so messages must be pumped until the job posts its
    // release; Wait then waits for the worker.
    ASSERT_TRUE(twtest::PumpUntil([&] { return released_ > 0; }));
    job_->Wait();
  }
  // Collects only the texts of the errors the job recorded, for comparison with expected messages.
  std::vector<std::wstring> Errors() const {
    std::vector<std::wstring> texts;
    for (const auto& e : job_->Progress().Errors()) texts.push_back(e.text);
    return texts;
  }

  tw::testing::UserFolders folders;
  TempFolder work;
  std::unique_ptr<tw::ui::UiApp> app_;
  tw::HWND main_ = nullptr;
  int released_ = 0;
  std::unique_ptr<FileUnCompressAction> job_;
};

TEST_F(JobAsks, WrongPasswordThenTheRightOneExtractsEverything) {
  // Runs with contents encrypted only and with names encrypted too, each in its own folder.
  for (bool encryptNames : {false, true}) {
    SCOPED_TRACE(encryptNames);
    TempFolder here;
    const std::wstring archive = twtest::MakeEncrypted(here, "secret.7z", encryptNames);
    std::atomic<int> dialogs{0};
    // The hook types a wrong password, waits for the dialog's error element and retries with the
    // right one in the same dialog; returning nullopt gives no end code, so the dialog ends
    // through its own OK click.
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      ++dialogs;
      EXPECT_NE(dynamic_cast<SDlgFileInputPassword*>(&d), nullptr);
      twtest::TypeText(d, L"wrong");
      twtest::ClickElement(d, L"btn_set_ok");
      twtest::DriveDialog(d, {{[](SHostDialog& d) { return twtest::ElementShown(d, L"password_error"); },
                               [](SHostDialog& d) {
                                 twtest::ClickElement(d, L"add_password");
                                 // The field is emptied after focusing it so the typed text
                                 // replaces the wrong password instead of following it.
                                 d.FindChildByName(L"add_password")->SetWindowText(L"");
                                 twtest::TypeText(d, L"right");
                                 twtest::ClickElement(d, L"btn_set_ok");
                               }}});
      return std::nullopt;
    });
    Extract(archive);
    // A count of one shows the retry happened inside the first dialog rather than in a second one.
    EXPECT_EQ(dialogs, 1);
    // Both the small and the large entry must come out whole, so the right password reached every
    // file.
    EXPECT_EQ(ReadFile(here / "small.txt"), "small secret");
    EXPECT_EQ(ReadFile(here / "large.txt"), twtest::LargeText());
    EXPECT_TRUE(Errors().empty());
  }
}

TEST_F(JobAsks, ClosingThePasswordDialogEndsTheJobWithNoOutput) {
  for (bool encryptNames : {false, true}) {
    SCOPED_TRACE(encryptNames);
    TempFolder here;
    const std::wstring archive = twtest::MakeEncrypted(here, "secret.7z", encryptNames);
    // kDlgEndClose ends the password dialog as a closed window, with no password given.
    HookGuard hook([&](SHostDialog&) -> std::optional<int> { return kDlgEndClose; });
    Extract(archive);
    EXPECT_FALSE(fs::exists(here / "small.txt"));
    EXPECT_FALSE(fs::exists(here / "large.txt"));
    // The job records exactly one error, the message for a missing password, and writes no file.
    EXPECT_EQ(Errors(), std::vector<std::wstring>{L"未输入压缩包密码"});
  }
}

TEST_F(JobAsks, ConflictAnswersAndTheirAllVariantsForLaterItems) {
  // The All answers cover the remaining conflicts, so one dialog opens for three files; the single
  // answers ask again for each of the three.
  struct Case {
    int answer;       // given to every dialog
    int dialogs;      // how many open for three conflicts
    bool replaced;    // the archive's text is in a.txt, b.txt, c.txt
    bool renamed;     // and under a_1.txt ...
  } cases[] = {
      {kConflictReplaceAll, 1, true, false}, {kConflictSkipAll, 1, false, false},
      {kConflictRenameAll, 1, false, true},  {kConflictReplace, 3, true, false},
      {kConflictSkip, 3, false, false},      {kConflictRename, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempFolder here;
    const std::wstring archive =
        twtest::MakeArchive(here, "three.zip", {{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}, FormatZip);
    // Each of the three names already exists with the text mine, so every archive entry conflicts.
    for (const char* name : {"a", "b", "c"}) std::ofstream(here / (std::string(name) + ".txt")) << "mine";
    std::atomic<int> dialogs{0};
    HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
      ++dialogs;
      EXPECT_NE(dynamic_cast<SDlgFileNameSampleHandle*>(&d), nullptr);
      // Every dialog gets the same answer, and the case says how many dialogs that answer should
      // lead to.
      return c.answer;
    });
    Extract(archive);
    EXPECT_EQ(dialogs, c.dialogs);
    for (const char* name : {"a", "b", "c"}) {
      SCOPED_TRACE(name);
      const std::string fresh = std::string("new ") + name;
      EXPECT_EQ(ReadFile(here / (std::string(name) + ".txt")), c.replaced ? fresh : "mine");
      // Renaming keeps the existing file and writes the archive's copy under the _1 suffix, for
      // example a_1.txt.
      EXPECT_EQ(fs::exists(here / (std::string(name) + "_1.txt")), c.renamed);
      if (c.renamed) { EXPECT_EQ(ReadFile(here / (std::string(name) + "_1.txt")), fresh); }
    }
  }
}

TEST_F(JobAsks, ANameShownAsTheFrontMapsItGbkIncluded) {
  // A legacy zip name in GBK bytes ("报告.txt"), no UTF-8 flag.
  TempFolder here;
  const std::string zip = here / "gbk.zip";
  // Written under an ASCII stand-in of the same length, then the name's bytes are put in.
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    z.writestr('AAAA.txt', 'from the zip')\n"
                                  "data = open(sys.argv[1], 'rb').read().replace(b'AAAA.txt', bytes.fromhex('b1a8b8e6') + b'.txt')\n"
                                  "open(sys.argv[1], 'wb').write(data)\n",
                                  zip}));
  // A file of the decoded name already exists beside the archive, so extraction raises a conflict
  // dialog for that entry.
  std::ofstream(here / "报告.txt") << "mine";
  std::wstring shownName;
  // Both name fields must show the decoded name, which shows the entry's legacy bytes were mapped
  // to the same text as the existing file.
  HookGuard hook([&](SHostDialog& d) -> std::optional<int> {
    shownName = d.FindChildByName(L"head1_fileName")->GetWindowText();
    EXPECT_EQ(d.FindChildByName(L"head2_fileName")->GetWindowText(), L"报告.txt");
    // Rename keeps the existing file and writes the entry under the _1 name.
    return kConflictRename;
  });
  Extract(tw::Utf8ToWideLossy(zip));
  EXPECT_EQ(shownName, L"报告.txt");
  EXPECT_EQ(ReadFile(here / "报告.txt"), "mine");
  EXPECT_EQ(ReadFile(here / "报告_1.txt"), "from the zip");
}

TEST_F(JobAsks, DestroyingTheJobEndsAnOpenDialogAndLeavesNoOutput) {
  // Covers the password dialog for an encrypted 7z and the conflict dialog for a zip whose only
  // entry already exists.
  for (bool password : {true, false}) {
    SCOPED_TRACE(password);
    TempFolder here;
    const std::wstring archive =
        password ? twtest::MakeEncrypted(here, "secret.7z", false)
                 : twtest::MakeArchive(here, "one.zip", {{"a.txt", "new a"}}, FormatZip);
    if (!password) std::ofstream(here / "a.txt") << "mine";
    std::atomic<bool> opened{false};
    HookGuard hook([&](SHostDialog&) -> std::optional<int> {
      opened = true;
      return std::nullopt;  // nobody answers
    });
    job_ = std::make_unique<FileUnCompressAction>(std::make_shared<MainWindowJobUi>(main_));
    FileUnCompressParam record;
    record.mode = 2;
    job_->Start({archive}, record);
    // Waits only until a dialog is open, not for the release, so the job is destroyed while its
    // dialog is still waiting for an answer.
    ASSERT_TRUE(twtest::PumpUntil([&] { return opened.load(); }));
    job_.reset();  // cancels the request, then joins the worker
    // No partial file may remain after the job is destroyed mid-dialog.
    for (const auto& entry : fs::directory_iterator(here.Path()))
      EXPECT_FALSE(tw::IsPartFileName(entry.path().filename().string())) << entry.path();
    EXPECT_FALSE(fs::exists(here / "small.txt"));
    EXPECT_FALSE(fs::exists(here / "large.txt"));
    EXPECT_FALSE(fs::exists(here / "a_1.txt"));
    // The existing file keeps its content because the conflict was never answered.
    if (!password) { EXPECT_EQ(ReadFile(here / "a.txt"), "mine"); }
  }
}

}  // namespace
