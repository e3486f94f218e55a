#include "app/archive/jobs/FileUnCompressAction.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/base/TextCodec.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::Fixture;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

class FileUnCompressActionTest : public ::testing::Test {
 protected:
  FileUnCompressActionTest() {
    fs::create_directories(work / "in");
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = true;
  }
  std::wstring W(const std::string& name) const { return tw::Utf8ToWideLossy(work / name); }
  std::wstring Copy(const std::string& fixture, const std::string& as) {
    fs::copy_file(Fixture(fixture), work / ("in/" + as));
    return W("in/" + as);
  }
  void Run(const std::vector<std::wstring>& archives, const FileUnCompressParam& record) {
    job->Start(archives, record);
    job->Wait();
  }
  std::vector<std::wstring> ErrorTexts() const {
    std::vector<std::wstring> texts;
    for (const auto& e : job->Progress().Errors()) texts.push_back(e.text);
    return texts;
  }
  bool SameTree(const fs::path& out) const {
    return ReadFile(out / "src/a.txt") == ReadFile(Fixture("src/a.txt")) &&
           ReadFile(out / "src/sub/b.bin") == ReadFile(Fixture("src/sub/b.bin")) &&
           ReadFile(out / "src/sub/deeper/c.txt") == ReadFile(Fixture("src/sub/deeper/c.txt"));
  }

  tw::testing::UserFolders folders;
  TempFolder work;
  std::shared_ptr<FakeJobUi> ui = std::make_shared<FakeJobUi>();
  std::unique_ptr<FileUnCompressAction> job = std::make_unique<FileUnCompressAction>(ui);
};

TEST_F(FileUnCompressActionTest, ExtractHereEveryFormatThenTheTemporaryFolderGoes) {
  for (const char* name : {"x.7z", "x.zip", "x.tar.gz"}) {
    SCOPED_TRACE(name);
    TempFolder here;
    fs::copy_file(Fixture(name), here / name);
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    const std::string temp = tw::WideToUtf8Lossy(job->TempFolder());
    EXPECT_TRUE(fs::is_directory(temp));
    FileUnCompressParam record;
    record.mode = 2;
    record.launchedFromShell = true;
    job->Start({tw::Utf8ToWideLossy(here / name)}, record);
    job->Wait();
    // A compressed tar comes out as the tar, as any single stream does.
    if (std::string(name) == "x.tar.gz") {
      EXPECT_EQ(ReadFile(here / "x.tar"), ReadFile(Fixture("x.tar")));
    } else {
      EXPECT_TRUE(SameTree(here.Path()));
    }
    EXPECT_TRUE(job->Progress().Errors().empty());
    EXPECT_EQ(job->Progress().Shown(), 100);
    EXPECT_TRUE(ui->selected.empty() && ui->opened.empty());
    job.reset();
    EXPECT_FALSE(fs::exists(temp));
  }
}

TEST_F(FileUnCompressActionTest, ExistingTopFolderIsFilledUnderAFreeName) {
  const auto archive = Copy("x.zip", "x.zip");
  fs::create_directories(work / "in/src");
  std::ofstream(work / "in/src/a.txt") << "mine";
  FileUnCompressParam record;
  record.mode = 2;
  Run({archive}, record);
  EXPECT_EQ(ReadFile(work / "in/src/a.txt"), "mine");
  EXPECT_EQ(ReadFile(work / "in/src(1)/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
  EXPECT_EQ(ReadFile(work / "in/src(1)/a.txt"), ReadFile(Fixture("src/a.txt")));
  EXPECT_TRUE(ui->conflicts.empty());
}

TEST_F(FileUnCompressActionTest, TopLevelFileConflictsAskAndFollowTheAnswer) {
  struct {
    NameConflictChoice choice;
    const char* existing;  // content of plain.txt afterwards
    bool renamed;
    bool cancelled;
  } cases[] = {
      {NameConflictChoice::Replace, nullptr, false, false},
      {NameConflictChoice::Skip, "mine", false, false},
      {NameConflictChoice::Rename, "mine", true, false},
      {NameConflictChoice::Cancel, "mine", false, true},
  };
  for (const auto& c : cases) {
    TempFolder here;
    fs::copy_file(Fixture("plain.txt.gz"), here / "plain.txt.gz");
    std::ofstream(here / "plain.txt") << "mine";
    ui = std::make_shared<FakeJobUi>();
    ui->choices = {c.choice};
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(here / "plain.txt.gz")}, record);
    job->Wait();
    ASSERT_EQ(ui->conflicts.size(), 1u);
    EXPECT_TRUE(ui->extractedExisted[0]);
    EXPECT_EQ(ReadFile(here / "plain.txt"), c.existing ? c.existing : ReadFile(Fixture("plain.txt")));
    EXPECT_EQ(fs::exists(here / "plain_1.txt"), c.renamed);
    if (c.renamed) { EXPECT_EQ(ReadFile(here / "plain_1.txt"), ReadFile(Fixture("plain.txt"))); }
    EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), c.cancelled ? 1 : 0);
    EXPECT_TRUE(fs::is_empty(tw::WideToUtf8Lossy(job->TempFolder())));
  }
}

TEST_F(FileUnCompressActionTest, SkipAllHoldsForLaterArchives) {
  const auto first = Copy("plain.txt.gz", "plain.txt.gz");
  const auto second = Copy("plain.txt.xz", "plain.txt.xz");
  std::ofstream(work / "in/plain.txt") << "mine";
  ui->choices = {NameConflictChoice::SkipAll};
  FileUnCompressParam record;
  record.mode = 2;
  Run({first, second}, record);
  EXPECT_EQ(ui->conflicts.size(), 1u);
  EXPECT_EQ(ReadFile(work / "in/plain.txt"), "mine");
}

TEST_F(FileUnCompressActionTest, FolderPerArchiveAndDialogModeOpensTheResult) {
  const auto a = Copy("x.7z", "a.7z");
  const auto b = Copy("x.zip", "b.zip");
  fs::create_directories(work / "in/a");
  FileUnCompressParam record;
  record.mode = 0;
  record.folderPerArchive = true;
  record.deleteArchives = true;
  Run({a, b}, record);
  EXPECT_TRUE(SameTree(work / "in/a(1)"));
  EXPECT_TRUE(SameTree(work / "in/b"));
  EXPECT_FALSE(fs::exists(work / "in/a.7z"));
  EXPECT_FALSE(fs::exists(work / "in/b.zip"));
  ASSERT_EQ(ui->selected.size(), 1u);
  EXPECT_EQ(ui->selected[0], W("in/a(1)"));
  EXPECT_EQ(ui->Count(UM_RESTORE_MAIN_WINDOW), 1);
}

TEST_F(FileUnCompressActionTest, SettingsChangedWhileTheJobRunsApplyToTheNextJobOnly) {
  const auto first = Copy("plain.txt.gz", "plain.txt.gz");
  const auto second = Copy("x.zip", "x.zip");
  std::ofstream(work / "in/plain.txt") << "mine";
  // The settings dialog saves while the first archive's question is open.
  ui->onConflict = [] {
    GlobalSetting::Instance().doneCreatDir = true;
    GlobalSetting::Instance().doneOpenFile = false;
  };
  ui->choices = {NameConflictChoice::Skip};
  FileUnCompressParam record;
  record.mode = 0;
  Run({first, second}, record);
  EXPECT_TRUE(SameTree(work / "in")) << "the second archive went elsewhere than the first";
  EXPECT_FALSE(fs::exists(work / "in/TollwickZip"));
  EXPECT_EQ(ui->selected.size() + ui->opened.size(), 1u) << "the output is shown as set when the job started";
}

TEST_F(FileUnCompressActionTest, SeparateFoldersInModeFour) {
  const auto a = Copy("x.7z", "a.7z");
  FileUnCompressParam record;
  record.mode = 4;
  Run({a}, record);
  EXPECT_TRUE(SameTree(work / "in/a"));
}

TEST_F(FileUnCompressActionTest, PasswordIsAskedAndAWrongOneIsReported) {
  const auto archive = Copy("enc.7z", "enc.7z");
  ui->passwords = {L"Secret123"};
  FileUnCompressParam record;
  record.mode = 4;
  Run({archive}, record);
  EXPECT_EQ(ui->passwordRequests.size(), 1u);
  EXPECT_TRUE(SameTree(work / "in/enc"));
  EXPECT_TRUE(job->Progress().Errors().empty());

  ui = std::make_shared<FakeJobUi>();
  job = std::make_unique<FileUnCompressAction>(ui);
  Run({archive}, record);  // the dialog is cancelled
  ASSERT_FALSE(ErrorTexts().empty());
  EXPECT_EQ(ErrorTexts()[0], L"未输入压缩包密码");
  EXPECT_FALSE(fs::exists(work / "in/enc(1)/src/a.txt"));
}

TEST_F(FileUnCompressActionTest, DamagedArchivesEndWithAMessageAndNothingPartial) {
  std::string bytes = ReadFile(Fixture("x.7z"));
  bytes.resize(bytes.size() / 2);
  std::ofstream(work / "in/cut.7z", std::ios::binary) << bytes;
  FileUnCompressParam record;
  record.mode = 4;
  record.deleteArchives = true;
  Run({W("in/cut.7z")}, record);
  EXPECT_EQ(ErrorTexts(), (std::vector<std::wstring>{L"文件已损坏或分卷缺失"}));
  EXPECT_FALSE(fs::exists(work / "in/cut/src/sub/b.bin"));
  EXPECT_TRUE(fs::exists(work / "in/cut.7z"));
}

TEST_F(FileUnCompressActionTest, HostileItemsStayInsideAndAreListed) {
  for (const char* name : {"evil.zip", "evil.tar"}) {
    SCOPED_TRACE(name);
    TempFolder root;
    fs::create_directories(root / "in");
    fs::copy_file(Fixture(name), root / (std::string("in/") + name));
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(root / (std::string("in/") + name))}, record);
    job->Wait();
    for (const auto& entry : fs::directory_iterator(root.Path())) EXPECT_EQ(entry.path().filename(), "in");
    EXPECT_EQ(ReadFile(root / "in/good.txt"), "good");
    bool listed = false;
    for (const auto& e : job->Progress().Errors()) listed |= e.text.starts_with(L"skipped");
    EXPECT_TRUE(listed);
  }
}

TEST(FileUnCompressActionTexts, EngineMessagesMapToFixedTexts) {
  struct {
    const wchar_t* message;
    const wchar_t* text;
  } cases[] = {
      {L"Could not open the archive: Wrong password?", L"未输入压缩包密码"},
      {L"x Password is not defined", L"未输入压缩包密码"},
      {L"Data Error: 未指定的错误", L"该文件已损坏"},
      {L"Could not open the archive: bad", L"文件已损坏或分卷缺失"},
      {L"Failed to test the archive: Data error.", L"文件已损坏或分卷缺失"},
      {L"解压失败", L"解压失败"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUnCompressAction::ErrorText(c.message), c.text) << c.text;
}

}  // namespace
