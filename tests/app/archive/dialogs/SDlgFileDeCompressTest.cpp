// The extract dialog and the preview window over archives the fixtures
// script made: browsing with real clicks, extracting a selection through
// the extract job, failures, the remembered folder, the views.
#include "app/archive/dialogs/SDlgFileDeCompress.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/archive/ArchiveOpen.h"
#include "app/archive/ZipOutParam.h"
#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/widgets/SCtrlIConEx.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/paint/Canvas.h"
#include "tests/app/archive/dialogs/ExtractDialogFixture.h"
#include "tests/app/archive/dialogs/ask/DialogDriver.h"
#include "tests/app/archive/jobs/FakeJobUi.h"
#include "tests/app/core/RecordingPrompt.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
using tw::testing::FixtureW;

class ExtractDialog : public ExtractDialogFixture {
 protected:
  // A copy of a fixture in a folder of its own (the preview extracts beside the archive).
  std::wstring CopyOf(const std::string& fixture) {
    fs::create_directories(root / "work");
    const fs::path to = root / "work" / fixture;
    fs::copy_file(tw::testing::Fixture(fixture), to, fs::copy_options::overwrite_existing);
    return tw::Utf8ToWideLossy(to.string());
  }
  // Runs the extract job the dialog started; the files below the work
  // folder after it, sorted.
  std::vector<std::string> RunStartedJob() {
    auto ui = std::make_shared<FakeJobUi>();
    {
      FileUnCompressAction job(ui);
      job.Start(*started_, *record_);
      job.Wait();
      EXPECT_FALSE(job.HadError());
    }
    const fs::path out = root / "work";
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
      if (e.is_regular_file()) written.push_back(fs::relative(e.path(), out).string());
    }
    std::sort(written.begin(), written.end());
    return written;
  }
  tw::ui::SWindow* Cell(int row, const wchar_t* name) {
    tw::ui::SItemPanel* p = dialog_->List()->GetItemPanel(row);
    return p ? p->FindChildByName(name) : nullptr;
  }
};

// The row that leads up one level says so in full, in the preview window
// and in the extract dialog's narrower list, at 100 % and 150 %.
TEST_F(ExtractDialog, TheGoUpRowFitsItsCell) {
  for (const int mode : {SDlgFileDeCompress::kModePreview, SDlgFileDeCompress::kModeDialog}) {
    for (const int scale : {100, 150}) {
      Open({FixtureW("browse.zip")}, mode);
      dialog_->SetScale(scale);
      if (mode == SDlgFileDeCompress::kModeDialog) Command(L"layout_file_preview");
      ASSERT_TRUE(WaitListed());
      DoubleClickRow(RowOf(L"top"));
      ASSERT_EQ(Names().front(), L"..");
      dialog_->UpdateLayout();
      tw::ui::SWindow* cell = Cell(0, L"filename");
      ASSERT_NE(cell, nullptr);
      const int needs = tw::ui::Canvas::MeasureText(cell->GetWindowText(), cell->GetFont(), cell->GetScale(), false).cx;
      EXPECT_LE(needs, cell->GetTextRect().Width()) << tw::ui::Narrow(cell->GetWindowText()) << " mode " << mode
                                                    << " at " << scale << " %";
      dialog_.reset();
    }
  }
}

TEST_F(ExtractDialog, PreviewBrowsesNestedUnicodeFoldersDownAndUpByDoubleClick) {
  Open({FixtureW("browse.zip")}, SDlgFileDeCompress::kModePreview);
  EXPECT_EQ(4, dialog_->View());
  EXPECT_TRUE(dialog_->FindChildByName(L"winPreviewFileList")->IsVisible(true));
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"top", L"readme.md", L"übersicht.txt"}));

  DoubleClickRow(RowOf(L"readme.md"));  // a file opens nothing
  EXPECT_EQ(Names().size(), 3u);
  DoubleClickRow(RowOf(L"top"));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"..", L"Alpha", L"zeta", L"文件夹", L"a.txt", L"B.txt", L"c.txt",
                                                L"file2.txt", L"file10.txt"}));
  DoubleClickRow(RowOf(L"zeta"));
  DoubleClickRow(RowOf(L"inner"));
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"..", L"deep.bin"}));
  dialog_->UpdateLayout();
  EXPECT_EQ(Cell(0, L"filename")->GetToolTipText(), L"top/zeta/inner/");
  EXPECT_EQ(Cell(1, L"filename")->GetToolTipText(), L"top/zeta/inner/deep.bin");
  auto* icon = dynamic_cast<tw::ui::SCtrlIConEx*>(Cell(1, L"fileicon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(icon->GetIconEx(), nullptr);
  DoubleClickRow(0);
  DoubleClickRow(0);
  DoubleClickRow(0);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"top", L"readme.md", L"übersicht.txt"}));
}

TEST_F(ExtractDialog, ASelectionMadeWithClicksExtractsExactlyThoseEntries) {
  const std::wstring archive = CopyOf("browse.zip");
  Open({archive}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  DoubleClickRow(RowOf(L"top"));
  ClickRow(RowOf(L"file2.txt"));
  ClickRow(RowOf(L"文件夹"), tw::ui::MK_CONTROL);
  ClickRow(0, tw::ui::MK_CONTROL);  // the go-up row brings nothing
  Command(L"btn_file_Decompress_Preview");

  ASSERT_NE(record_, nullptr);
  ASSERT_NE(started_, nullptr);
  EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
  EXPECT_EQ(*started_, std::vector<std::wstring>{archive});
  EXPECT_TRUE(record_->launchedFromShell);
  EXPECT_FALSE(record_->customFolder);
  EXPECT_EQ(record_->items.size(), 2u);
  EXPECT_EQ(1, releases_);
  EXPECT_EQ(1, releaseFlag_);

  const std::vector<std::string> written = RunStartedJob();
  const fs::path out = root / "work";
  EXPECT_EQ(tw::testing::ReadFile((out / "top/file2.txt").string()), "top/file2.txttop/file2.txttop/file2.txt");
  EXPECT_TRUE(fs::exists(out / "top/文件夹/数据.txt"));
  EXPECT_EQ(written, (std::vector<std::string>{"browse.zip", "top/file2.txt", "top/文件夹/数据.txt"}));
}

// The double-clicked row's place must not stay chosen in the folder it
// opens: there it would name a row the user never picked.
TEST_F(ExtractDialog, AFolderChangeClearsTheSelection) {
  for (int mode : {SDlgFileDeCompress::kModePreview, SDlgFileDeCompress::kModeDialog}) {
    SCOPED_TRACE(mode);
    record_.reset();
    Open({CopyOf("browse.zip")}, mode);
    if (mode == SDlgFileDeCompress::kModeDialog) Command(L"layout_file_preview");
    ASSERT_TRUE(WaitListed());
    DoubleClickRow(RowOf(L"top"));
    {
      // Row 1 of "top"; row 1 of "Alpha" is its file. The hand slips a row
      // down before it lets go.
      const int row = RowOf(L"Alpha");
      const tw::ui::Point p = RowPoint(row), below = RowPoint(row + 1);
      ClickRow(row);
      dialog_->InjectMouse(tw::ui::WM_LBUTTONDBLCLK, p, tw::ui::MK_LBUTTON);
      dialog_->InjectMouse(tw::ui::WM_MOUSEMOVE, below, tw::ui::MK_LBUTTON);
      dialog_->InjectMouse(tw::ui::WM_LBUTTONUP, below, 0);
      tw::PumpPendingMessages();
    }
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"..", L"x.txt"}));
    EXPECT_TRUE(dialog_->Adapter()->GetSelection().empty());
    EXPECT_EQ(dialog_->List()->GetSel(), -1);
    DoubleClickRow(0);
    DoubleClickRow(0);  // row 0 of "top" is its go-up row; row 0 of the root is "top"
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"top", L"readme.md", L"übersicht.txt"}));
    EXPECT_TRUE(dialog_->Adapter()->GetSelection().empty());
    EXPECT_EQ(dialog_->List()->GetSel(), -1);
    Command(mode == SDlgFileDeCompress::kModePreview ? L"btn_file_Decompress_Preview" : L"btn_file_Decompress");
    ASSERT_NE(record_, nullptr);
    EXPECT_TRUE(record_->items.empty());
    dialog_.reset();
  }
}

// A compressed tar previews as the tar's tree; a choice in it extracts just
// that from the tar.
TEST_F(ExtractDialog, ACompressedTarIsBrowsedAndChosenFromAsItsTar) {
  const std::wstring archive = CopyOf("x.tar.xz");
  Open({archive}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"src"});
  DoubleClickRow(RowOf(L"src"));
  ClickRow(RowOf(L"a.txt"));
  Command(L"btn_file_Decompress_Preview");
  ASSERT_NE(record_, nullptr);
  ASSERT_NE(started_, nullptr);
  EXPECT_EQ(record_->items.size(), 1u);
  EXPECT_EQ(RunStartedJob(), (std::vector<std::string>{"src/a.txt", "x.tar.xz"}));
}

// A disk image previews as its largest partition's tree, in the preview
// window and in the dialog; a choice in it extracts just that.
TEST_F(ExtractDialog, ADiskImageIsBrowsedAndChosenFromAsItsLargestPartition) {
  const std::wstring archive = CopyOf("x.dmg");
  Open({archive}, SDlgFileDeCompress::kModeDialog);
  Command(L"layout_file_preview");
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"sub", L"a.txt"}));
  dialog_.reset();
  Open({archive}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"sub", L"a.txt"}));
  DoubleClickRow(RowOf(L"sub"));
  ClickRow(RowOf(L"b.txt"));
  Command(L"btn_file_Decompress_Preview");
  ASSERT_NE(record_, nullptr);
  ASSERT_NE(started_, nullptr);
  EXPECT_EQ(record_->items.size(), 1u);
  EXPECT_EQ(RunStartedJob(), (std::vector<std::string>{"sub/b.txt", "x.dmg"}));
}

TEST_F(ExtractDialog, NothingSelectedExtractsEverything) {
  Open({CopyOf("browse.zip")}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  Command(L"btn_file_Decompress_Preview");
  ASSERT_NE(record_, nullptr);
  EXPECT_TRUE(record_->items.empty());
}

TEST_F(ExtractDialog, AHundredThousandEntriesListAndScrollWithAScreenOfPanels) {
  Open({FixtureW("many.zip")}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  ASSERT_EQ(Names().size(), 10u);
  DoubleClickRow(RowOf(L"d3"));
  ASSERT_EQ(Names().size(), 10001u);
  tw::ui::SMCListViewEx* list = dialog_->List();
  list->EnsureVisible(10000);
  dialog_->UpdateLayout();
  EXPECT_EQ(list->GetLastVisibleRow(), 10000);
  EXPECT_LT(list->GetPanelCount(), 40);
  ASSERT_NE(Cell(10000, L"filename"), nullptr);
  EXPECT_EQ(Cell(10000, L"filename")->GetWindowText(), L"f99993.txt");
  ClickRow(10000);
  ClickRow(9990, tw::ui::MK_SHIFT);
  EXPECT_EQ(dialog_->Adapter()->SelectedEntries().size(), 11u);
}

// Damaged, truncated and foreign files: the dialog says the file could not
// be loaded; the preview window then tells and releases itself.
TEST_F(ExtractDialog, UnreadableArchivesEndInTheLoadError) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  fs::create_directories(root / "bad");
  std::string good = tw::testing::ReadFile(tw::testing::Fixture("browse.zip"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  // Every signature byte the reader could find its way back by.
  for (std::size_t i = 0; i + 1 < flipped.size(); ++i) {
    if (flipped[i] == 'P' && flipped[i + 1] == 'K') flipped[i] = static_cast<char>('P' ^ 0x01);
  }
  const Case cases[] = {
      {"truncated.zip", good.substr(0, 20)},
      {"flipped.zip", flipped},
      {"empty.zip", ""},
      {"text.7z", "this is not an archive"},
  };
  auto expectLoadError = [&](const fs::path& path) {
    releases_ = 0;
    prompt->tips.clear();
    Open({tw::Utf8ToWideLossy(path.string())}, SDlgFileDeCompress::kModePreview);
    ASSERT_TRUE(WaitListed());
    EXPECT_EQ(dialog_->Adapter(), nullptr);
    ASSERT_EQ(prompt->tips.size(), 1u);
    EXPECT_EQ(prompt->tips[0].lines, std::vector<std::wstring>{TrText(L"文件加载失败")});
    EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
    EXPECT_EQ(record_, nullptr);
    dialog_.reset();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = root / "bad" / c.name;
    tw::testing::WriteFile(path.string(), c.bytes);
    expectLoadError(path);
  }
  {
    SCOPED_TRACE("a pipe named like an archive is never opened for reading");
    const fs::path pipe = root / "bad" / "pipe.zip";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    expectLoadError(pipe);
  }
  // The extract dialog keeps its window and shows the toast and the empty pane.
  releases_ = 0;
  Open({tw::Utf8ToWideLossy((root / "bad/truncated.zip").string())}, SDlgFileDeCompress::kModeDialog);
  EXPECT_EQ(2, dialog_->View());
  Command(L"layout_file_preview");
  EXPECT_EQ(3, dialog_->View());
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(SDlgToastOwn::Instance().GetLines(), std::vector<std::wstring>{TrText(L"文件加载失败")});
  EXPECT_TRUE(dialog_->FindChildByName(L"winFileViewLoadding")->IsVisible(true));
  EXPECT_EQ(dialog_->Adapter(), nullptr);
  EXPECT_EQ(0, releases_);
  SetUserPrompt(nullptr);
}

// A file the system will not open (here a folder named like an archive)
// says so with the system's reason: a second line in the preview's tip, the
// toast in the extract dialog.
TEST_F(ExtractDialog, AFileTheSystemWillNotOpenSaysWhy) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  fs::create_directories(root / "bad/folder.zip");
  const std::wstring path = tw::Utf8ToWideLossy((root / "bad/folder.zip").string());
  const std::wstring why = CannotOpenText(tw::Utf8ToWideLossy(std::strerror(EISDIR)));
  Open({path}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines, (std::vector<std::wstring>{TrText(L"文件加载失败"), why}));
  EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
  dialog_.reset();
  Open({path}, SDlgFileDeCompress::kModeDialog);
  Command(L"layout_file_preview");
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(SDlgToastOwn::Instance().GetLines(), std::vector<std::wstring>{why});
  SetUserPrompt(nullptr);
}

// An encrypted header asks once while listing; the password travels in the
// record. Closing while the question is open ends the listing's wait.
TEST_F(ExtractDialog, AnEncryptedHeaderAsksOnceAndThePasswordTravelsToTheJob) {
  int asked = 0;
  SDlgFileDeCompress::SetPasswordAsker([&](const std::wstring&) {
    ++asked;
    return std::wstring(L"Secret123");
  });
  Open({FixtureW("henc.7z")}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(1, asked);
  EXPECT_FALSE(Names().empty());
  Command(L"btn_file_Decompress_Preview");
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->password, L"Secret123");
  EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
  dialog_.reset();

  SDlgFileDeCompress::SetPasswordAsker([&](const std::wstring&) {
    ++asked;
    Command(L"btn_close");
    return std::wstring();
  });
  releases_ = 0;
  Open({FixtureW("henc.7z")}, SDlgFileDeCompress::kModePreview);
  EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
  EXPECT_EQ(2, asked);
  dialog_.reset();  // joins a worker whose wait the close ended
  SDlgFileDeCompress::SetPasswordAsker(nullptr);
}

// Without an installed asker the password dialog asks; the typed password
// lists the archive and travels in the record.
TEST_F(ExtractDialog, ThePasswordDialogAsksWhenNoAskerIsInstalled) {
  int dialogs = 0;
  tw::ui::test::ModalHookGuard hook([&](tw::ui::SHostDialog& d) -> std::optional<int> {
    ++dialogs;
    EXPECT_NE(dynamic_cast<SDlgFileInputPassword*>(&d), nullptr);
    twtest::TypeText(d, L"Secret123");
    twtest::ClickElement(d, L"btn_set_ok");
    return std::nullopt;
  });
  Open({FixtureW("henc.7z")}, SDlgFileDeCompress::kModePreview);
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(1, dialogs);
  EXPECT_FALSE(Names().empty());
  Command(L"btn_file_Decompress_Preview");
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->password, L"Secret123");
}

TEST_F(ExtractDialog, ViewsFollowTheArchiveCountAndThePreviewRow) {
  const std::wstring a = FixtureW("browse.zip");
  Open({a, a}, SDlgFileDeCompress::kModeDialog);
  EXPECT_EQ(1, dialog_->View());
  EXPECT_EQ(243, dialog_->GetWindowRect().Height());
  EXPECT_FALSE(dialog_->FindChildByName(L"wd_preview_file")->IsVisible(true));
  dialog_.reset();

  Open({a}, SDlgFileDeCompress::kModeDialog);
  EXPECT_EQ(278, dialog_->GetWindowRect().Height());
  EXPECT_TRUE(dialog_->FindChildByName(L"wd_preview_file")->IsVisible(true));
  Command(L"layout_file_preview");
  EXPECT_EQ(525, dialog_->GetWindowRect().Height());
  EXPECT_TRUE(dialog_->IsListing());
  Command(L"layout_file_preview");  // ignored while listing
  EXPECT_EQ(3, dialog_->View());
  ASSERT_TRUE(WaitListed());
  EXPECT_EQ(Names().size(), 3u);
  Command(L"layout_file_preview");
  EXPECT_EQ(278, dialog_->GetWindowRect().Height());
  Command(L"layout_file_preview");  // listed already: only the view changes
  EXPECT_FALSE(dialog_->IsListing());
  EXPECT_EQ(Names().size(), 3u);
}

// The dialog opens centred on the screen (its stand-in main window is no
// window on it) at every scale and archive count, and opening the file list
// keeps it on the screen.
TEST_F(ExtractDialog, OpensCentredAndStaysOnTheScreen) {
  const std::wstring a = FixtureW("browse.zip");
  for (int scale : {100, 150}) {
    for (std::size_t count : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(scale) + "% " + std::to_string(count));
      dialog_.reset();
      app_.reset();
      app_ = shelltest::MakeProgramApp(true, scale);
      const tw::ui::Rect work = app_->WindowSystem().WorkArea({0, 0});
      Open(std::vector<std::wstring>(count, a), SDlgFileDeCompress::kModeDialog);
      const tw::ui::Rect r = dialog_->GetWindowRect();
      EXPECT_EQ(scale, dialog_->GetScale());
      EXPECT_NEAR(r.left + r.Width() / 2, work.left + work.Width() / 2, 1);
      EXPECT_NEAR(r.top + r.Height() / 2, work.top + work.Height() / 2, 1);
      if (count == 1) {
        Command(L"layout_file_preview");
        ASSERT_TRUE(WaitListed());
        const tw::ui::Rect open = dialog_->GetWindowRect();
        EXPECT_EQ(r.left, open.left);
        EXPECT_GE(open.top, work.top);
        EXPECT_LE(open.bottom, work.bottom);
      }
    }
  }
}

TEST_F(ExtractDialog, TheCustomFolderIsRememberedForTheExtractSideOnly) {
  auto picker = std::make_shared<tw::ui::ScriptedFilePicker>();
  app_->SetFilePicker(picker);
  fs::create_directories(root / "chosen");
  picker->AddAnswer(std::vector<std::string>{(root / "chosen").string() + "/"});
  const std::wstring a = FixtureW("browse.zip");
  Open({a, a}, SDlgFileDeCompress::kModeDialog);
  EXPECT_FALSE(dialog_->IsCustomFolder());
  EXPECT_TRUE(dialog_->FindChildByName(L"output_path_select")->IsDisabled());
  // "Source folder": the box shows the archive's folder, where the files go.
  const std::wstring archiveFolder = a.substr(0, a.rfind(L'/'));
  EXPECT_EQ(dialog_->FindChildByName(L"edit_fileDecompress_dir")->GetWindowText(), archiveFolder);
  dialog_->FindChildByName(L"rd_path_auto")->SetCheck(true);
  Command(L"rd_path_auto");
  EXPECT_FALSE(dialog_->FindChildByName(L"output_path_select")->IsDisabled());
  Command(L"btn_fileDecompress_sel");
  const std::wstring chosen = tw::Utf8ToWideLossy((root / "chosen").string());
  EXPECT_EQ(dialog_->FindChildByName(L"edit_fileDecompress_dir")->GetWindowText(), chosen);
  dialog_->FindChildByName(L"rd_path_original")->SetCheck(true);
  Command(L"rd_path_original");
  EXPECT_EQ(dialog_->FindChildByName(L"edit_fileDecompress_dir")->GetWindowText(), archiveFolder);
  dialog_->FindChildByName(L"rd_path_auto")->SetCheck(true);
  Command(L"rd_path_auto");
  EXPECT_EQ(dialog_->FindChildByName(L"edit_fileDecompress_dir")->GetWindowText(), chosen);
  dialog_->FindChildByName(L"check_done_singlefile")->SetCheck(true);
  Command(L"btn_file_Decompress");
  ASSERT_NE(record_, nullptr);
  EXPECT_TRUE(record_->customFolder);
  EXPECT_EQ(record_->folder, chosen);
  EXPECT_TRUE(record_->folderPerArchive);
  EXPECT_FALSE(record_->deleteArchives);
  EXPECT_TRUE(record_->items.empty());
  EXPECT_EQ(started_->size(), 2u);
  dialog_.reset();

  Open({a}, SDlgFileDeCompress::kModeDialog);
  EXPECT_TRUE(dialog_->IsCustomFolder());
  EXPECT_EQ(dialog_->Folder(), chosen);
  EXPECT_TRUE(dialog_->FindChildByName(L"rd_path_auto")->IsChecked());
  ZipOutParam compress;
  compress.Load(0);
  EXPECT_EQ(compress.outputDirType, 0);
  EXPECT_EQ(compress.outputDir, L"");
}

// The tip says to choose another folder: the dialog stays for it, and a
// writable custom folder then starts the job.
TEST_F(ExtractDialog, AnUnwritableOutputFolderIsToldStartsNothingAndTheDialogStays) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  auto picker = std::make_shared<tw::ui::ScriptedFilePicker>();
  app_->SetFilePicker(picker);
  // Below a plain file no folder can be made, whoever asks.
  Touch(root / "plain");
  picker->AddAnswer(std::vector<std::string>{(root / "plain/sub").string()});
  Open({FixtureW("browse.zip")}, SDlgFileDeCompress::kModeDialog);
  dialog_->FindChildByName(L"rd_path_auto")->SetCheck(true);
  Command(L"rd_path_auto");
  Command(L"btn_fileDecompress_sel");
  Command(L"btn_file_Decompress");
  EXPECT_EQ(record_, nullptr);
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines,
            std::vector<std::wstring>{TrText(L"输出目录访问权限不足，请尝试以管理员身份运行程序进行操作!")});
  tw::PumpPendingMessages();
  EXPECT_EQ(releases_, 0);
  EXPECT_TRUE(dialog_->IsVisible());

  fs::create_directories(root / "writable");
  picker->AddAnswer(std::vector<std::string>{(root / "writable").string()});
  Command(L"btn_fileDecompress_sel");
  Command(L"btn_file_Decompress");
  ASSERT_NE(record_, nullptr);
  EXPECT_TRUE(record_->customFolder);
  EXPECT_EQ(record_->folder, tw::Utf8ToWideLossy((root / "writable").string()));
  EXPECT_EQ(prompt->tips.size(), 1u);
  EXPECT_TRUE(twtest::PumpUntil([&] { return releases_ == 1; }));
  SetUserPrompt(nullptr);
}

}  // namespace
