// The main window's ways into the archive dialogs on the offscreen backend:
// its add buttons through the picker, a drop on its compress target through
// the loading dialog, and the compress dialog's job written to disk.
#include "app/shell/verbs/ArchiveDialogRoutes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/archive/dialogs/SDlgFileCompress.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/shell/loading/SDlgFaildFiles.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/tray/SShellNotifyIcon.h"
#include "app/shell/verbs/IArchiveJobs.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/ui/controls/SListBox.h"
#include "platform/win/Messages.h"
#include "tests/app/ui/RecordingPrompt.h"
#include "app/shell/classes/ShellClasses.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/shell/verbs/FakeVerbHost.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::shell;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
using tw::ui::SHostDialog;

// SetUp makes the tray-host factory return nullptr, records user prompts, and clears two settings
// flags. It then makes the app with a scripted file picker, installs the dialog routes, and
// creates a.txt (3000 bytes) and dir/b.txt under the private home. TearDown undoes these settings,
// destroys the main and toast windows, and pumps pending messages before it drops the app.
class ArchiveDialogRoutes : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    SShellNotifyIcon::SetTrayHostFactory([](TrayCommandHandler) { return nullptr; });
    SetUserPrompt(prompt);
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = false;
    app_ = shelltest::MakeProgramApp(true, 100, RegisterShellClasses);
    app_->SetFilePicker(picker);
    InstallArchiveDialogRoutes();
    main = SDlgMain::GetInstance();
    ASSERT_NE(main, nullptr);
    fs::create_directories(work / "dir");
    Touch(work / "a.txt", std::string(3000, 'a'));
    Touch(work / "dir/b.txt", "bee");
  }
  void TearDown() override {
    SHostDialog::SetModalHook(nullptr);
    SDlgMain::DeleteInstance();
    SDlgMain::SetAddButtonHandler(nullptr);
    SDlgMain::SetOpenFilesHandler(nullptr);
    SetArchiveJobs(nullptr);
    SetUserPrompt(nullptr);
    SShellNotifyIcon::SetTrayHostFactory(nullptr);
    SDlgToastOwn::DestroyInstance();
    tw::PumpPendingMessages();
    app_.reset();
    TempHome::TearDown();
  }
  // Clicks at the centre of the named child of the main window, the way a user would.
  void ClickHome(const wchar_t* name) { tw::ui::test::Click(*main, tw::ui::test::CentreOf(*main, name)); }
  // Answers the compress dialog with `act` (an end code, or nullopt when it ends itself).
  void OnCompressDialog(std::function<std::optional<int>(SDlgFileCompress&)> act) {
    // Failed-files dialogs are answered with OK and their names recorded; any other dialog that is
    // not a compress dialog gets nullopt and runs its own loop. For a compress dialog the hook
    // counts it, records whether the main window was visible and which files it got, then returns
    // what `act` gives.
    SHostDialog::SetModalHook([this, act](SHostDialog& d) -> std::optional<int> {
      if (auto* failed = dynamic_cast<SDlgFaildFiles*>(&d)) {
        failedNames.push_back(failed->Names());
        return kDlgEndOk;
      }
      auto* dialog = dynamic_cast<SDlgFileCompress*>(&d);
      if (!dialog) return std::nullopt;
      ++dialogs;
      mainVisibleDuringDialog = main->IsVisible();
      files = dialog->Files();
      return act(*dialog);
    });
  }
  // Selects the row whose item data equals `format`. If no row matches, the selection stays as it
  // was; if several match, the last one wins.
  static void ChooseFormat(SDlgFileCompress& d, int format) {
    auto* list = d.FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_format");
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->GetListBox()->GetItemData(i) == format) list->SetCurSel(i);
    }
  }
  // Unlike the settings test's Click, this sets no sender ID; the box is always checked before the
  // command is sent.
  static void Press(SDlgFileCompress& d, const wchar_t* name) {
    auto* w = d.FindChildByName(name);
    w->SetCheck(true);
    tw::ui::EventArgs e(tw::ui::kEvtCmd, name);
    e.sender = w;
    e.senderName = name;
    d.OnEvent(e);
  }

  fs::path work = root / "home/work";
  std::unique_ptr<tw::ui::UiApp> app_;
  std::shared_ptr<tw::ui::ScriptedFilePicker> picker = std::make_shared<tw::ui::ScriptedFilePicker>();
  std::shared_ptr<RecordingPrompt> prompt = std::make_shared<RecordingPrompt>();
  SDlgMain* main = nullptr;
  int dialogs = 0;
  bool mainVisibleDuringDialog = true;
  std::vector<std::wstring> files;
  std::vector<std::vector<std::wstring>> failedNames;  // of each failed-files dialog
};

TEST_F(ArchiveDialogRoutes, AddFilesPicksRunsTheDialogAndItsJobWritesTheArchive) {
  // A path of "/" plus 200 "x" characters, which the test expects to be listed as failed, while
  // a.txt goes through.
  const std::string tooLong = "/" + std::string(200, 'x');
  picker->AddAnswer(std::vector<std::string>{(work / "a.txt").string(), tooLong});
  OnCompressDialog([](SDlgFileCompress& d) -> std::optional<int> {
    Press(d, L"rd_param_custom");
    ChooseFormat(d, 1);
    Press(d, L"btn_file_compress");
    return std::nullopt;
  });
  ClickHome(L"file_compress_handle");
  ASSERT_EQ(picker->requests.size(), 1u);
  // An empty filter list leaves the picker to use its own default.
  EXPECT_TRUE(picker->requests[0].filters.empty()) << "the picker's own default";
  ASSERT_EQ(failedNames.size(), 1u);
  EXPECT_EQ(failedNames[0], std::vector<std::wstring>{tw::Utf8ToWideLossy(tooLong)});
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(mainVisibleDuringDialog);
  EXPECT_EQ(files, std::vector<std::wstring>{W(work / "a.txt")});
  // The running job leaves one handle counted on the main window; the test with a closed dialog
  // expects none.
  EXPECT_EQ(main->HandleCount(), 1u);
  // The job brings the main window back when its work is done (its progress
  // window stays with the summary); the archive is a 7z.
  twtest::PumpUntil([&] { return main->IsVisible(); });
  EXPECT_TRUE(main->IsVisible());
  ASSERT_TRUE(fs::exists(work / "a.7z"));
  // Formats::Auto lets the reader find the format itself; the archive must hold exactly a.txt,
  // stored by its plain name.
  tw::sevenzip::ArchiveReader reader(W(work / "a.7z"), tw::sevenzip::Formats::Auto);
  ASSERT_EQ(reader.Items().size(), 1u);
  EXPECT_EQ(reader.Items()[0].path, L"a.txt");
}

TEST_F(ArchiveDialogRoutes, ACancelledPickerOrAClosedDialogLeavesTheHomeView) {
  OnCompressDialog([](SDlgFileCompress&) -> std::optional<int> { return 2; });
  // No answer is queued, so the picker acts as if cancelled and no dialog opens.
  ClickHome(L"file_compress_handle");  // no answer: the user cancels
  EXPECT_EQ(dialogs, 0);
  picker->AddAnswer(std::vector<std::string>{(work / "a.txt").string()});
  ClickHome(L"file_compress_handle");
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(main->IsVisible());
  // After a closed dialog the main window is shown again and no handle is left counted.
  EXPECT_EQ(main->HandleCount(), 0u);
}

TEST_F(ArchiveDialogRoutes, FilesDroppedOnTheCompressTargetLoadIntoTheDialog) {
  OnCompressDialog([](SDlgFileCompress& d) -> std::optional<int> {
    // A folder among the sources: four formats.
    EXPECT_EQ(d.FindChildByName2<tw::ui::SComboBoxEx>(L"cbbx_compress_format")->GetCount(), 4);
    Press(d, L"btn_close");
    return std::nullopt;
  });
  // InjectDrop returns whether the drop was taken; a folder is dropped among the files on purpose.
  ASSERT_TRUE(main->InjectDrop(tw::ui::test::CentreOf(*main, L"file_compress_handle"),
                               {(work / "a.txt").string(), (work / "dir").string()}));
  // One pump lets the drop reach the dialog; the second lets the closed dialog bring the main
  // window back.
  tw::PumpPendingMessages();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(files, (std::vector<std::wstring>{W(work / "a.txt"), W(work / "dir")}));
  tw::PumpPendingMessages();
  EXPECT_TRUE(main->IsVisible());
}

// Files dropped on the extract target pass the dialog's intake through the
// loading dialog: what is no archive is listed as failed, and with nothing
// left no dialog opens.
TEST_F(ArchiveDialogRoutes, FilesDroppedOnTheExtractTargetPassTheIntake) {
  // RecordingJobs replaces the archive jobs, so a request for the extract dialog is recorded
  // instead of run; `recorded` keeps a pointer to it after the move.
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs* recorded = jobs.get();
  SetArchiveJobs(std::move(jobs));
  OnCompressDialog([](SDlgFileCompress&) -> std::optional<int> { return 2; });
  // Names the file-manager menu offers extraction for, compressed tars by their short names included.
  const std::vector<std::string> archives = {"x.zip", "a.tbz2", "b.TZST", "c.tlz", "d.tgz", "e.tar.zst", "f.lz"};
  for (const std::string& name : archives) Touch(work / name, "PK");
  Touch(work / "notes.txt", "notes");
  // Counts failed-files dialogs plus recorded jobs before the drop, then pumps until that sum
  // grows. This works whether the drop ends in a failure list, in a job, or in both.
  const auto drop = [&](std::vector<std::string> paths) {
    const std::size_t before = failedNames.size() + recorded->calls.size();
    ASSERT_TRUE(main->InjectDrop(tw::ui::test::CentreOf(*main, L"file_uncompress_handle"), std::move(paths)));
    ASSERT_TRUE(twtest::PumpUntil([&] { return failedNames.size() + recorded->calls.size() > before; }));
    tw::PumpPendingMessages();
  };
  std::vector<std::string> dropped;
  std::vector<std::wstring> expected;
  for (const std::string& name : archives) {
    dropped.push_back((work / name).string());
    expected.push_back(W(work / name));
  }
  dropped.push_back((work / "notes.txt").string());
  drop(dropped);
  ASSERT_EQ(failedNames.size(), 1u);
  // Only the file that is not an archive is listed, by its name alone; all seven archives go to
  // one dialog request, in the order they were dropped.
  EXPECT_EQ(failedNames[0], std::vector<std::wstring>{L"notes.txt"});
  ASSERT_EQ(recorded->calls.size(), 1u);
  EXPECT_EQ(recorded->calls[0].what, L"dialog");
  EXPECT_EQ(recorded->calls[0].paths, expected);
  EXPECT_FALSE(recorded->calls[0].fromShell);

  // With only a non-archive dropped, it is listed as failed, and no dialog request is made.
  drop({(work / "notes.txt").string()});
  ASSERT_EQ(failedNames.size(), 2u);
  EXPECT_EQ(failedNames[1], std::vector<std::wstring>{L"notes.txt"});
  EXPECT_EQ(recorded->calls.size(), 1u) << "nothing taken: no dialog";
  EXPECT_TRUE(main->IsVisible());
}

TEST_F(ArchiveDialogRoutes, AddArchivesPicksWithTheArchivePatternsAndOpensTheExtractDialog) {
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs* recorded = jobs.get();
  SetArchiveJobs(std::move(jobs));
  // The patterns are saved first, so the global setting can be put back at the end.
  const std::vector<std::wstring> patterns = GlobalSetting::Instance().archivePatterns;
  GlobalSetting::Instance().archivePatterns = {L"*.ZIP", L"*.7z"};
  picker->AddAnswer(std::vector<std::string>{(work / "x.zip").string()});
  ClickHome(L"file_uncompress_handle");
  ASSERT_EQ(picker->requests.size(), 1u);
  ASSERT_EQ(picker->requests[0].filters.size(), 1u);
  // The patterns are lowercased and each is followed by ';', so {"*.ZIP", "*.7z"} gives
  // "*.zip;*.7z;", all in a single filter.
  EXPECT_EQ(picker->requests[0].filters[0].patterns, L"*.zip;*.7z;");
  ASSERT_EQ(recorded->calls.size(), 1u);
  EXPECT_EQ(recorded->calls[0].what, L"dialog");
  EXPECT_EQ(recorded->calls[0].paths, std::vector<std::wstring>{W(work / "x.zip")});
  // fromShell is false for dialogs opened from the home view.
  EXPECT_FALSE(recorded->calls[0].fromShell) << "the home view's dialog is the program's own";
  GlobalSetting::Instance().archivePatterns = patterns;
}

// The picker shows the compressed tars' short names, and the intake takes what it picked.
TEST_F(ArchiveDialogRoutes, AddArchivesTakesCompressedTarsByTheirShortNames) {
  auto jobs = std::make_unique<RecordingJobs>();
  RecordingJobs* recorded = jobs.get();
  SetArchiveJobs(std::move(jobs));
  OnCompressDialog([](SDlgFileCompress&) -> std::optional<int> { return 2; });
  std::vector<std::string> picked;
  std::vector<std::wstring> expected;
  for (const char* name : {"a.tbz2", "b.tzst", "c.tlz"}) {
    Touch(work / name, "BZh");
    picked.push_back((work / name).string());
    expected.push_back(W(work / name));
  }
  picker->AddAnswer(picked);
  ClickHome(L"file_uncompress_handle");
  ASSERT_EQ(picker->requests.size(), 1u);
  ASSERT_EQ(picker->requests[0].filters.size(), 1u);
  // Each short name's pattern is looked for together with its ';', so a longer pattern that merely
  // starts with it does not count.
  for (const wchar_t* pattern : {L"*.tbz2;", L"*.tzst;", L"*.tlz;"})
    EXPECT_NE(picker->requests[0].filters[0].patterns.find(pattern), std::wstring::npos) << tw::WideToUtf8Lossy(pattern);
  // No picked file is refused, and all three reach the single dialog request.
  EXPECT_TRUE(failedNames.empty());
  ASSERT_EQ(recorded->calls.size(), 1u);
  EXPECT_EQ(recorded->calls[0].paths, expected);
}

}  // namespace
