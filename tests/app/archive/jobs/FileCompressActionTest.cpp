/*
 * Runs FileCompressAction end to end against a FakeJobUi on copies of fixture files in a temp
 * folder. It then checks the archives on disk, the names a reader lists in them, the job's outputs
 * and progress errors, and what it posted or asked the UI to select or open. The fixture copies a
 * src tree, a.txt and a.doc into in/ and resets two process-wide GlobalSetting flags that tests
 * change. Run starts the job and waits for it, so checks after it see the finished state; the last
 * test calls ErrorText alone.
 */
#include "app/archive/jobs/FileCompressAction.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"

using namespace tw::archive;
using namespace tw::core;

namespace {

namespace fs = std::filesystem;
using tw::testing::Fixture;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

class FileCompressActionTest : public ::testing::Test {
 protected:
  FileCompressActionTest() {
    fs::create_directories(work / "in");
    fs::copy(Fixture("src"), work / "in/src", fs::copy_options::recursive);
    fs::copy_file(Fixture("plain.txt"), work / "in/a.txt");
    fs::copy_file(Fixture("plain.txt"), work / "in/a.doc");
    // Both flags are global and tests change them, so each test starts from the same values here.
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = true;
  }
  // Turns a path under the temp folder into the wide form the job takes.
  std::wstring W(const std::string& name) const { return tw::Utf8ToWideLossy(work / name); }
  void Run(const std::vector<std::wstring>& sources, const FileCompressParam& record) {
    job.Start(sources, record);
    job.Wait();
  }
  // Opens the archive with automatic format detection and lists its item paths; an encrypted
  // listing throws ArchiveError, as one test expects.
  static std::vector<std::string> Names(const std::string& archive) {
    tw::sevenzip::ArchiveReader reader(tw::Utf8ToWideLossy(archive), tw::sevenzip::Formats::Auto);
    std::vector<std::string> names;
    for (const auto& item : reader.Items()) names.push_back(tw::WideToUtf8Lossy(item.path));
    return names;
  }

  tw::testing::UserFolders folders;
  TempFolder work;
  std::shared_ptr<FakeJobUi> ui = std::make_shared<FakeJobUi>();
  // Declared after ui, since members are initialized in declaration order and the job needs that
  // pointer.
  FileCompressAction job{ui};
};

// mode 5 writes a zip beside the first source and named after it (a.txt gives a.zip); it ignores
// both the subfolder setting and a password not marked as set.
TEST_F(FileCompressActionTest, CompressHereWritesAZipBesideTheSourcesEvenWithTheSubfolderSetting) {
  GlobalSetting::Instance().doneCreatDir = true;
  FileCompressParam record;
  record.mode = 5;
  record.password = L"ignored";
  Run({W("in/a.txt"), W("in/src")}, record);
  ASSERT_TRUE(fs::exists(work / "in/a.zip"));
  EXPECT_FALSE(fs::exists(work / "in/TollwickZip"));
  EXPECT_EQ(job.FormatName(), L"zip");
  EXPECT_EQ(job.Progress().Shown(), 100);
  EXPECT_TRUE(job.Progress().Errors().empty());
  EXPECT_TRUE(ui->opened.empty() && ui->selected.empty());
  // With a finish view, releasing the window is left to that view, so the job posts no release.
  EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), 0) << "the finish view asks for the release";
  // Not encrypted: a reader without password lists and reads it.
  const auto names = Names(work / "in/a.zip");
  // Finding src/sub/b.bin shows the folder went in with its relative path.
  EXPECT_NE(std::find(names.begin(), names.end(), "src/sub/b.bin"), names.end());
}

// A killed run leaves hidden part files in a folder: they are no one's
// input, at any depth.
TEST_F(FileCompressActionTest, PartFilesOfUnfinishedWritesStayOutOfTheArchive) {
  const std::string part = tw::PartFileName("photo", "jpg", true);
  // The same part-file name is placed at two depths, and neither may reach the archive.
  std::ofstream(work / ("in/src/" + part)) << "half";
  std::ofstream(work / ("in/src/sub/" + part)) << "half";
  FileCompressParam record;
  record.mode = 5;
  Run({W("in/src")}, record);
  EXPECT_TRUE(job.Progress().Errors().empty());
  const auto names = Names(work / "in/src.zip");
  EXPECT_NE(std::find(names.begin(), names.end(), "src/sub/b.bin"), names.end());
  for (const std::string& name : names) EXPECT_EQ(name.find(".twpart-"), std::string::npos) << name;
}

TEST_F(FileCompressActionTest, WithoutAFinishViewTheJobAsksForItsReleaseOnce) {
  ui->finishView = false;
  FileCompressParam record;
  record.mode = 5;
  // With no finish view and exitWhenDone, the job posts the release itself with lParam 1; the
  // extra RequestRelease adds none.
  record.exitWhenDone = true;
  Run({W("in/a.txt")}, record);
  job.RequestRelease();
  ASSERT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), 1);
  EXPECT_EQ(ui->posts.back().lParam, 1);
  EXPECT_TRUE(fs::exists(work / "in/a.zip"));
}

TEST_F(FileCompressActionTest, OneArchivePerItemTakesFreeNamesAndOpensTheFirst) {
  FileCompressParam record;
  record.archivePerItem = true;
  // a.txt and a.doc both want a.zip, so the second takes a_1.zip; only the first output is
  // selected, and the main window is restored once.
  Run({W("in/a.txt"), W("in/a.doc"), W("in/src")}, record);
  EXPECT_TRUE(fs::exists(work / "in/a.zip"));
  EXPECT_TRUE(fs::exists(work / "in/a_1.zip"));
  EXPECT_TRUE(fs::exists(work / "in/src.zip"));
  ASSERT_EQ(job.Outputs().size(), 3u);
  ASSERT_EQ(ui->selected.size(), 1u);
  EXPECT_EQ(ui->selected[0], W("in/a.zip"));
  EXPECT_EQ(ui->Count(UM_RESTORE_MAIN_WINDOW), 1);
  EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), 0);
}

TEST_F(FileCompressActionTest, PresetsChooseFormatAndAnExistingArchiveIsKept) {
  // preset 1 picks 7z, and a.7z already exists, so the new archive becomes a_1.7z and the old file
  // is left unchanged; deleteSources removes a.txt once the run succeeded.
  fs::copy_file(Fixture("x.7z"), work / "in/a.7z");
  FileCompressParam record;
  record.preset = 1;
  record.deleteSources = true;
  Run({W("in/a.txt")}, record);
  EXPECT_EQ(ReadFile(work / "in/a.7z"), ReadFile(Fixture("x.7z")));
  ASSERT_TRUE(fs::exists(work / "in/a_1.7z"));
  EXPECT_EQ(Names(work / "in/a_1.7z"), std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(fs::exists(work / "in/a.txt"));  // deleted after success
}

TEST_F(FileCompressActionTest, VolumesReserveTheFirstVolumeAndNeverOverwriteASet) {
  fs::create_directories(work / "out");
  std::ofstream(work / "out/src.7z.001") << "older set";
  FileCompressParam record;
  record.preset = 2;
  record.format = 1;
  // volumeSize 20000 splits the 7z; since src.7z.001 exists, the whole set moves to src_1, no
  // unsplit src_1.7z is written, and the outputs list only the first volume.
  record.volumeSize = 20000;
  record.customFolder = true;
  record.folder = W("out");
  Run({W("in/src")}, record);
  EXPECT_EQ(ReadFile(work / "out/src.7z.001"), "older set");
  EXPECT_TRUE(fs::exists(work / "out/src_1.7z.001"));
  EXPECT_TRUE(fs::exists(work / "out/src_1.7z.002"));
  EXPECT_FALSE(fs::exists(work / "out/src_1.7z"));
  ASSERT_EQ(job.Outputs().size(), 1u);
  EXPECT_EQ(job.Outputs()[0], W("out/src_1.7z.001"));
}

TEST_F(FileCompressActionTest, PasswordAndSubfolderInDialogMode) {
  GlobalSetting::Instance().doneCreatDir = true;
  FileCompressParam record;
  record.preset = 2;
  record.format = 1;
  // passwordSet makes the password count, and with encryptNames the listing needs it, so Names
  // without one throws; dialog mode honours the subfolder setting that mode 5 ignored.
  record.passwordSet = true;
  record.password = L"pw";
  record.encryptNames = true;
  Run({W("in/src")}, record);
  ASSERT_TRUE(fs::exists(work / "in/TollwickZip/src.7z"));
  EXPECT_THROW(Names(work / "in/TollwickZip/src.7z"), tw::sevenzip::ArchiveError);
}

TEST_F(FileCompressActionTest, FailureKeepsSourcesAndOpensNothing) {
  FileCompressParam record;
  record.preset = 2;
  record.format = 3;  // gz takes one file only
  record.deleteSources = true;
  Run({W("in/a.txt"), W("in/a.doc")}, record);
  ASSERT_EQ(job.Progress().Errors().size(), 1u);
  // The engine's complaint maps to this fixed text; the failed run keeps a.txt despite
  // deleteSources and leaves no gz.
  EXPECT_EQ(job.Progress().Errors()[0].text, L"压缩参数错误");
  EXPECT_TRUE(fs::exists(work / "in/a.txt"));
  EXPECT_TRUE(ui->selected.empty() && ui->opened.empty());
  EXPECT_FALSE(fs::exists(work / "in/a.gz"));
}

TEST_F(FileCompressActionTest, CancelPostsOneReleaseAndLeavesNoArchive) {
  std::string big(8 << 20, '\0');
  // 8 MiB of bytes derived from each position.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::ofstream(work / "in/big.bin", std::ios::binary) << big;
  GlobalSetting::Instance().doneCreatDir = true;  // the job makes its output folder
  // paused is set before Start and cleared only after cancelled is raised, so the job finds the
  // cancel as soon as it goes on.
  job.paused = true;  // the stop question is open
  FileCompressParam record;
  record.preset = 1;
  record.deleteSources = true;
  job.Start({W("in/big.bin")}, record);
  job.cancelled = true;
  job.paused = false;
  job.Wait();
  job.RequestRelease();  // a second request posts nothing
  // The cancelled run posted exactly one release, kept big.bin despite deleteSources, removed the
  // subfolder it made, and counts the cancel as no error.
  EXPECT_EQ(ui->Count(UM_RELEASE_WINDOW_HANDLE), 1);
  EXPECT_TRUE(fs::exists(work / "in/big.bin"));
  EXPECT_FALSE(fs::exists(work / "in/TollwickZip"));  // nothing it made is left
  EXPECT_TRUE(job.Progress().Errors().empty());
}

// The new archive is never deleted with the sources: a source that holds the
// output stays.
TEST_F(FileCompressActionTest, DeleteSourcesKeepsASourceThatHoldsTheArchive) {
  // In both cases the source folder is also the output folder: once through customFolder, once as
  // the default subfolder with doneCreatDir on.
  struct Case {
    const char* name;
    const char* source;
    bool customFolderIsSource;
    bool subfolder;
  } cases[] = {
      {"custom folder is the source", "in/src", true, false},
      {"default subfolder is the source", "in/TollwickZip", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(work / c.source);
    std::ofstream(work / (std::string(c.source) + "/keep.txt")) << "precious";
    GlobalSetting::Instance().doneCreatDir = c.subfolder;
    // A fresh ui and job per case keep outputs and posts of the two runs apart.
    ui = std::make_shared<FakeJobUi>();
    FileCompressAction compress(ui);
    FileCompressParam record;
    record.mode = 0;
    record.deleteSources = true;
    record.customFolder = c.customFolderIsSource;
    record.folder = W(c.source);
    compress.Start({W(c.source)}, record);
    compress.Wait();
    ASSERT_EQ(compress.Outputs().size(), 1u);
    // The output is a real file and keep.txt survived, so deleting sources spared the folder that
    // holds the archive.
    EXPECT_TRUE(fs::is_regular_file(tw::WideToUtf8Lossy(compress.Outputs()[0])));
    EXPECT_EQ(ReadFile(work / (std::string(c.source) + "/keep.txt")), "precious");
  }
}

// What the compressor leaves out of a folder is told, and "delete sources"
// keeps the folder that holds it.
TEST_F(FileCompressActionTest, LeftOutSourcesAreToldAndKept) {
  fs::create_directories(work / "elsewhere/photos");
  std::ofstream(work / "elsewhere/photos/p.jpg") << "jpg";
  // A link to a folder outside, a dangling link and a FIFO in src must each be reported as left
  // out without counting as a failure, and deleteSources must keep them and the link's target.
  fs::create_directory_symlink(work / "elsewhere/photos", work / "in/src/photos-link");
  fs::create_symlink(work / "nowhere", work / "in/src/dangling");
  ASSERT_EQ(::mkfifo((work / "in/src/pipe").c_str(), 0644), 0);
  FileCompressParam record;
  record.mode = 0;
  record.deleteSources = true;
  Run({W("in/src"), W("in/a.txt")}, record);
  std::vector<std::wstring> told;
  for (const auto& e : job.Progress().Errors()) {
    EXPECT_FALSE(e.failed);
    told.push_back(e.path);
  }
  // Sorted, since the order of the reports is not fixed by this test.
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::wstring>{W("in/src/dangling"), W("in/src/photos-link"), W("in/src/pipe")}));
  EXPECT_TRUE(fs::exists(fs::symlink_status(work / "in/src/pipe")));
  EXPECT_TRUE(fs::exists(fs::symlink_status(work / "in/src/dangling")));
  EXPECT_TRUE(fs::exists(work / "elsewhere/photos/p.jpg"));
  EXPECT_FALSE(fs::exists(work / "in/a.txt"));  // archived whole, so deleted
  ASSERT_EQ(job.Outputs().size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(tw::WideToUtf8Lossy(job.Outputs()[0])));
}

// Each failed source of a one-archive-per-source run is its own failure,
// named by the archive it was to become.
TEST_F(FileCompressActionTest, FailuresBelongToTheirSource) {
  FileCompressParam record;
  record.mode = 0;
  record.archivePerItem = true;
  // Three missing sources each fail on their own: errors carry item indexes 0, 1 and 2 and the
  // path of the zip each would have become.
  Run({W("in/gone1"), W("in/gone2"), W("in/gone3")}, record);
  std::vector<int> items;
  std::vector<std::wstring> paths;
  for (const auto& e : job.Progress().Errors()) {
    EXPECT_TRUE(e.failed);
    items.push_back(e.item);
    paths.push_back(e.path);
  }
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(paths, (std::vector<std::wstring>{W("in/gone1.zip"), W("in/gone2.zip"), W("in/gone3.zip")}));
}

// A folder that takes no file says so, in the extract job's words; it is no
// fault of the settings.
TEST_F(FileCompressActionTest, AnOutputFolderThatCannotBeWrittenSaysSo) {
  fs::create_directories(work / "ro");
  fs::copy_file(Fixture("plain.txt"), work / "ro/a.txt");
  // Read and execute only for the owner: the folder can be listed but takes no new file; full
  // rights come back at the end so the temp folder can be removed.
  fs::permissions(work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    const char* what;
    std::string source;
    std::string folder;  // empty: beside the source
  };
  // a.doc is a file given as the output folder, so creating the archive inside it fails.
  std::vector<Case> cases = {{"a file where the folder should be", "in/a.txt", "in/a.doc"}};
  // The superuser writes into a read-only folder.
  if (::geteuid() != 0) cases.push_back({"a read-only folder", "ro/a.txt", ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileCompressAction action{ui};
    FileCompressParam record;
    record.mode = 5;
    if (!c.folder.empty()) {
      record.mode = 0;
      record.customFolder = true;
      record.folder = W(c.folder);
    }
    action.Start({W(c.source)}, record);
    action.Wait();
    ASSERT_EQ(action.Progress().Errors().size(), 1u);
    EXPECT_EQ(action.Progress().Errors()[0].text, L"Cannot create a file.");
  }
  // a.doc, given as the folder, is left unchanged.
  EXPECT_EQ(ReadFile(work / "in/a.doc"), ReadFile(Fixture("plain.txt")));
  fs::permissions(work / "ro", fs::perms::owner_all);
}

TEST(FileCompressActionTexts, EngineMessagesMapToFixedTexts) {
  struct {
    const wchar_t* message;
    bool volumes;
    const wchar_t* text;
  } cases[] = {
      {L"参数错误: 系统无法打开指定的设备或文件", false, L"磁盘存储空间不足"},
      {L"参数错误", false, L"无法压缩该文件"},
      {L"x 参数错误", false, L"压缩参数错误"},
      {L"x 参数错误", true, L"分卷数值太小"},
  };
  // ErrorText maps an engine message and the volumes flag to a fixed text: the bare message, the
  // same message with a suffix after a colon, and one with other text before it map differently,
  // and only the last depends on the volumes flag here.
  for (const auto& c : cases) EXPECT_EQ(FileCompressAction::ErrorText(c.message, c.volumes), c.text) << c.text;
}

}  // namespace
