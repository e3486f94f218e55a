#include "app/archive/jobs/FileUnCompressAction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/base/FileCommit.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"

using namespace tw::archive;
using namespace tw::core;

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
  // Every entry below a folder, folders with a trailing "/", files with their content.
  static std::map<std::string, std::string> Listing(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = fs::relative(entry.path(), folder).string();
      if (entry.is_directory()) {
        found[name + "/"] = "";
      } else {
        found[name] = ReadFile(entry.path().string());
      }
    }
    return found;
  }
  // Nothing staged stays: no hidden part folder or file beside the output,
  // no file in the data folder's temporary folder.
  bool NothingStaged(const fs::path& output) const {
    for (const auto& entry : fs::directory_iterator(output))
      if (tw::IsPartFileName(entry.path().filename().string())) return false;
    if (fs::exists(folders.DataTemp()))
      for (const auto& entry : fs::recursive_directory_iterator(folders.DataTemp()))
        if (!entry.is_directory()) return false;
    return true;
  }
  // Extracts an archive beside itself with the calls that make a file whole
  // replaced, answering the first question with `answer`.
  void ExtractHereWith(const fs::path& archive, NameConflictChoice answer, const tw::CommitCalls& calls) {
    ui = std::make_shared<FakeJobUi>();
    ui->choices = {answer};
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    tw::testing::UseCommitCalls(&calls);
    Run({tw::Utf8ToWideLossy(archive.string())}, record);
    tw::testing::UseCommitCalls(nullptr);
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
  for (const char* name : {"x.7z", "x.zip", "x.tar.gz", "x.tar.lz"}) {
    SCOPED_TRACE(name);
    TempFolder here;
    fs::copy_file(Fixture(name), here / name);
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    record.launchedFromShell = true;
    job->Start({tw::Utf8ToWideLossy(here / name)}, record);
    job->Wait();
    EXPECT_TRUE(SameTree(here.Path()));
    EXPECT_FALSE(fs::exists(here / "x.tar"));
    EXPECT_TRUE(job->Progress().Errors().empty());
    EXPECT_EQ(job->Progress().Shown(), 100);
    EXPECT_TRUE(ui->selected.empty() && ui->opened.empty());
    job.reset();
    EXPECT_TRUE(NothingStaged(here.Path()));
  }
}

// "Extract to a folder of its name" and "extract to separate folders": a
// compressed tar's folder is named without ".tar" and holds the tar's tree.
TEST_F(FileUnCompressActionTest, ACompressedTarGetsAFolderOfItsTitle) {
  for (int mode : {1, 3}) {
    for (const char* name : {"x.tar.xz", "x.tgz"}) {
      SCOPED_TRACE(std::to_string(mode) + " " + name);
      TempFolder here;
      fs::copy_file(Fixture(name), here / name);
      ui = std::make_shared<FakeJobUi>();
      job = std::make_unique<FileUnCompressAction>(ui);
      FileUnCompressParam record;
      record.mode = mode;
      record.launchedFromShell = true;
      job->Start({tw::Utf8ToWideLossy(here / name)}, record);
      job->Wait();
      EXPECT_TRUE(job->Progress().Errors().empty());
      EXPECT_TRUE(SameTree(here / "x"));
      std::vector<std::string> made;
      for (const auto& e : fs::directory_iterator(here.Path())) made.push_back(e.path().filename().string());
      std::sort(made.begin(), made.end());
      EXPECT_EQ(made, (std::vector<std::string>{"x", name}));
    }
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

// A run killed while it filled a place leaves hidden part files there, and
// the next run of the archive takes a numbered place beside it: that run
// clears what the dead writer left on its items' paths; a live writer's
// part stays.
TEST_F(FileUnCompressActionTest, ARunBesideAKilledOnesPlaceClearsItsPartFiles) {
  const struct {
    int mode;
    const char* killed;  // the folder the killed run wrote into
    const char* taken;   // where this run writes the file instead
  } cases[] = {
      {2, "src/sub", "src(1)/sub/b.bin"},      // the top folder was there
      {4, "a/src/sub", "a(1)/src/sub/b.bin"},  // the archive's own folder was there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempFolder here;
    fs::copy_file(Fixture("x.zip"), here / "a.zip");
    const fs::path killed = here / c.killed;
    fs::create_directories(killed);
    const std::string dead = twtest::LeftPartName("b", "bin");
    const std::string live = tw::PartFileName("b", "bin", true);
    std::ofstream(killed / dead) << "half";
    std::ofstream(killed / live) << "half";
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = c.mode;
    Run({tw::Utf8ToWideLossy(here / "a.zip")}, record);
    EXPECT_TRUE(job->Progress().Errors().empty());
    EXPECT_EQ(ReadFile(here / c.taken), ReadFile(Fixture("src/sub/b.bin")));
    EXPECT_FALSE(fs::exists(killed / dead));
    EXPECT_TRUE(fs::exists(killed / live));
  }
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
    EXPECT_TRUE(NothingStaged(here.Path()));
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

// A tar whose eleventh header is damaged, as it is or in a stream: the ten
// files before the damage stay, the summary says the archive is damaged and
// the archive is kept.
TEST_F(FileUnCompressActionTest, AHeaderDamagedTarIsReportedAndKept) {
  for (const char* name : {"hdr-broken.tar", "hdr-broken.tar.gz"}) {
    SCOPED_TRACE(name);
    FileUnCompressParam record;
    record.mode = 4;
    record.deleteArchives = true;
    job = std::make_unique<FileUnCompressAction>(ui);
    Run({Copy(name, name)}, record);
    EXPECT_EQ(ErrorTexts().size(), 1u);
    EXPECT_TRUE(fs::exists(work / (std::string("in/") + name)));
    EXPECT_TRUE(fs::exists(work / "in/hdr-broken/f09.txt"));
    EXPECT_FALSE(fs::exists(work / "in/hdr-broken/f11.txt"));
    fs::remove_all(work / "in/hdr-broken");
  }
}

// A compressed tar whose first header is broken is damaged in every stream,
// as the tar is on its own; no raw tar comes out in its place. A stream of a
// file that is no tar still gives that file.
TEST_F(FileUnCompressActionTest, ATarWithABrokenFirstHeaderIsDamagedInEveryStream) {
  for (const char* name : {"hdr-first.tar", "hdr-first.tar.gz", "hdr-first.tar.bz2", "hdr-first.tar.xz",
                           "hdr-first.tar.zst", "plain.txt.gz"}) {
    SCOPED_TRACE(name);
    TempFolder here;
    fs::copy_file(Fixture(name), here / name);
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    record.launchedFromShell = true;
    Run({tw::Utf8ToWideLossy(here / name)}, record);
    auto listing = Listing(here.Path());
    listing.erase(name);
    if (std::string(name) == "plain.txt.gz") {
      EXPECT_TRUE(ErrorTexts().empty());
      EXPECT_EQ(listing, (std::map<std::string, std::string>{{"plain.txt", ReadFile(Fixture("plain.txt"))}}));
    } else {
      EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{L"文件已损坏或分卷缺失"});
      EXPECT_TRUE(listing.empty());
    }
  }
}

// Names that are no place below the output folder (the folder "../", the
// files ".." and ".") are left out and named in the summary, the good file
// comes out, and nothing lands outside; "./", the output folder itself, needs
// no word. A volume label is no item: nothing is said of it.
TEST_F(FileUnCompressActionTest, NamesWithNoPlaceAreToldAndALabelIsNot) {
  const struct {
    const char* name;
    std::map<std::string, std::string> out;  // every entry of "in" afterwards, the archive aside
    std::vector<std::wstring> skipped;
  } cases[] = {
      {"dots.tar", {{"good.txt", "good\n"}}, {L"..", L"..", L"."}},
      {"label.tar", {{"plain.txt", ReadFile(Fixture("plain.txt"))}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    fs::create_directories(root / "in");
    fs::copy_file(Fixture(c.name), root / (std::string("in/") + c.name));
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    Run({tw::Utf8ToWideLossy(root / (std::string("in/") + c.name))}, record);
    for (const auto& entry : fs::directory_iterator(root.Path())) EXPECT_EQ(entry.path().filename(), "in");
    auto listing = Listing(root / "in");
    listing.erase(c.name);
    EXPECT_EQ(listing, c.out);
    std::vector<std::wstring> skipped;
    for (const auto& e : job->Progress().Errors()) {
      EXPECT_FALSE(e.failed) << tw::WideToUtf8Lossy(e.text);
      skipped.push_back(e.path);
    }
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_FALSE(job->HadError());
  }
}

// A user id no one else runs as: the test reads as an ordinary user would.
constexpr uid_t kOrdinaryUser = 61234;

// Extract here an archive the file system will not let the user read: the
// summary says the system could not open it and why, never that it is
// damaged; nothing is written and the archive stays.
TEST_F(FileUnCompressActionTest, AnArchiveTheUserCannotReadSaysWhy) {
  fs::copy_file(Fixture("x.zip"), work / "in/locked.zip");
  fs::permissions(work / "in/locked.zip", fs::perms::none);
  fs::create_directory(work / "in/folder.zip");
  fs::permissions(work.Path(), fs::perms::all);
  fs::permissions(work / "in", fs::perms::all);
  const std::string locked = ReadFile(Fixture("x.zip"));
  for (const auto& [name, reason] : {std::pair<const char*, int>{"locked.zip", EACCES}, {"missing.zip", ENOENT},
                                     {"folder.zip", EISDIR}}) {
    SCOPED_TRACE(name);
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    record.launchedFromShell = true;
    // Root reads a file of mode 000: the job runs as an ordinary user then.
    const bool asRoot = ::geteuid() == 0 && reason == EACCES;
    if (asRoot && (::setegid(kOrdinaryUser) != 0 || ::seteuid(kOrdinaryUser) != 0)) {
      ASSERT_EQ(::setegid(0), 0);
      GTEST_SKIP() << "cannot run as an ordinary user";
    }
    Run({W(std::string("in/") + name)}, record);
    if (asRoot) {
      ASSERT_EQ(::seteuid(0), 0);
      ASSERT_EQ(::setegid(0), 0);
    }
    const std::wstring expected = TrText(L"系统无法打开指定的设备或文件") + L": " +
                                  tw::Utf8ToWideLossy(std::strerror(reason));
    EXPECT_EQ(ErrorTexts(), std::vector<std::wstring>{expected});
    EXPECT_TRUE(job->HadError());
  }
  fs::permissions(work / "in/locked.zip", fs::perms::owner_read);
  EXPECT_EQ(ReadFile(work / "in/locked.zip"), locked);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work / "in")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.zip", "locked.zip"}));
}

// Every item's fate: inside under its normalised name, or listed as left out.
TEST_F(FileUnCompressActionTest, HostileItemsStayInsideAndAreListed) {
  const std::map<std::string, std::map<std::string, std::string>> fates = {
      {"evil.zip",
       {{"evil1.txt", "escaped 1"}, {"tmp/", ""}, {"tmp/evil2.txt", "escaped 2"}, {"a/", ""},
        {"a/evil3.txt", "escaped 3"}, {"evil4.txt", "escaped 4"}, {"C_/", ""}, {"C_/evil5.txt", "escaped 5"},
        {"lnk/", ""}, {"lnk/evil6.txt", "escaped 6"}, {"good.txt", "good"}, {"setuid.sh", "#!/bin/sh\n"}}},
      // The same zip inside a bzip2 stream: its container is read as any zip.
      {"evil.zip.bz2",
       {{"evil1.txt", "escaped 1"}, {"tmp/", ""}, {"tmp/evil2.txt", "escaped 2"}, {"a/", ""},
        {"a/evil3.txt", "escaped 3"}, {"evil4.txt", "escaped 4"}, {"C_/", ""}, {"C_/evil5.txt", "escaped 5"},
        {"lnk/", ""}, {"lnk/evil6.txt", "escaped 6"}, {"good.txt", "good"}, {"setuid.sh", "#!/bin/sh\n"}}},
      {"evil.tar",
       {{"evil1.txt", "escaped 1"}, {"tmp/", ""}, {"tmp/evil2.txt", "escaped 2"}, {"lnk/", ""},
        {"lnk/evil3.txt", "escaped 3"}, {"abs/", ""}, {"abs/evil4.txt", "escaped 4"}, {"good.txt", "good"}}},
  };
  for (const auto& [name, fate] : fates) {
    SCOPED_TRACE(name);
    TempFolder root;
    fs::create_directories(root / "in");
    fs::copy_file(Fixture(name), root / ("in/" + name));
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(root / ("in/" + name))}, record);
    job->Wait();
    for (const auto& entry : fs::directory_iterator(root.Path())) EXPECT_EQ(entry.path().filename(), "in");
    auto listing = Listing(root / "in");
    listing.erase(name);
    EXPECT_EQ(listing, fate);
    bool listed = false;
    for (const auto& e : job->Progress().Errors()) listed |= e.text.starts_with(L"skipped");
    EXPECT_TRUE(listed);
  }
}

// Every item of an archive whose names leave the folder before normalisation
// lands inside under its normalised name, on the direct path (fresh output)
// and on the temporary-folder path (its top folder exists).
TEST_F(FileUnCompressActionTest, HostileNamesLandInsideOnBothPaths) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // the user's own entries in "in"
    std::map<std::string, std::string> after;   // every entry of "in" afterwards, the archive aside
  };
  // The writer drops "..", "." and empty pieces: "a/../a/z/r.txt" is "a/a/z/r.txt".
  const Case cases[] = {
      {"fresh output",
       {},
       {{"a/", ""}, {"a/z/", ""}, {"a/z/r.txt", "archive r"}, {"a/a/", ""}, {"a/a/z/", ""},
        {"a/a/z/r.txt", "EVIL r"}, {"a/escaped_dir/", ""}, {"b/", ""}, {"b/escaped_deep/", ""},
        {"evil1.txt", "escaped 1"}, {"dot/", ""}, {"dot/x.txt", "dot x"}}},
      {"existing top folders",
       {{"a/z/r.txt", "mine"}, {"b/keep.txt", "keep"}, {"dot/own.txt", "own"}},
       {{"a/", ""}, {"a/z/", ""}, {"a/z/r.txt", "mine"},
        {"a(1)/", ""}, {"a(1)/z/", ""}, {"a(1)/z/r.txt", "archive r"}, {"a(1)/a/", ""}, {"a(1)/a/z/", ""},
        {"a(1)/a/z/r.txt", "EVIL r"}, {"a(1)/escaped_dir/", ""},
        {"b/", ""}, {"b/keep.txt", "keep"}, {"b(1)/", ""}, {"b(1)/escaped_deep/", ""},
        {"evil1.txt", "escaped 1"},
        {"dot/", ""}, {"dot/own.txt", "own"}, {"dot(1)/", ""}, {"dot(1)/x.txt", "dot x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    fs::create_directories(root / "in");
    for (const auto& [name, content] : c.before) {
      fs::create_directories(fs::path(root / ("in/" + name)).parent_path());
      std::ofstream(root / ("in/" + name)) << content;
    }
    fs::copy_file(Fixture("hostile_job.zip"), root / "in/h.zip");
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(root / "in/h.zip")}, record);
    job->Wait();
    auto listing = Listing(root / "in");
    listing.erase("h.zip");
    EXPECT_EQ(listing, c.after);
    EXPECT_EQ(Listing(root.Path()).count("in/"), 1u);
    for (const auto& entry : fs::directory_iterator(root.Path())) EXPECT_EQ(entry.path().filename(), "in");
    EXPECT_TRUE(ui->conflicts.empty());
    for (const auto& e : job->Progress().Errors()) EXPECT_FALSE(e.failed) << tw::WideToUtf8Lossy(e.text);
    EXPECT_FALSE(job->HadError());
    EXPECT_TRUE(NothingStaged(root / "in"));
  }
}

// A move from the temporary folder that fails is an error for its item, and
// the archive, the only copy then, stays.
TEST_F(FileUnCompressActionTest, AFailedMoveIsAnErrorAndKeepsTheArchive) {
  const auto archive = Copy("topdir.zip", "topdir.zip");
  fs::create_directories(work / "in/a");
  std::ofstream(work / "in/plain.txt") << "mine";
  // While the question about plain.txt is open, a file takes the place of a(1).
  ui->onConflict = [&] {
    fs::remove_all(work / "in/a(1)");
    std::ofstream(work / "in/a(1)") << "in the way";
  };
  ui->choices = {NameConflictChoice::Replace};
  FileUnCompressParam record;
  record.mode = 0;
  record.deleteArchives = true;
  Run({archive}, record);
  EXPECT_EQ(ReadFile(work / "in/plain.txt"), "archive plain");
  EXPECT_TRUE(job->HadError());
  bool named = false;
  for (const auto& e : job->Progress().Errors()) named |= e.failed && e.path == W("in/a(1)/x.txt");
  EXPECT_TRUE(named);
  EXPECT_TRUE(fs::exists(work / "in/topdir.zip"));
}

// A conflict whose item failed belongs to its archive: no answer in a later
// archive touches the user's file of that name.
TEST_F(FileUnCompressActionTest, AConflictOfAFailedItemIsDroppedWithIt) {
  for (NameConflictChoice choice : {NameConflictChoice::ReplaceAll, NameConflictChoice::Replace}) {
    TempFolder here;
    fs::copy_file(Fixture("badcrc.zip"), here / "a1.zip");
    fs::copy_file(Fixture("other.zip"), here / "a2.zip");
    std::ofstream(here / "plain.txt") << "mine";
    std::ofstream(here / "other.txt") << "mine other";
    ui = std::make_shared<FakeJobUi>();
    ui->choices = {choice, choice};
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(here / "a1.zip"), tw::Utf8ToWideLossy(here / "a2.zip")}, record);
    job->Wait();
    EXPECT_EQ(ReadFile(here / "plain.txt"), "mine");
    EXPECT_EQ(ReadFile(here / "other.txt"), "archive other");
    EXPECT_EQ(ui->conflicts, std::vector<std::wstring>{tw::Utf8ToWideLossy(here / "other.txt")});
    EXPECT_TRUE(job->HadError());
  }
}

// A bare archive name is read in the working folder and extracted beside
// itself there, never onto the Desktop.
TEST_F(FileUnCompressActionTest, ARelativeArchivePathExtractsBesideTheArchive) {
  const std::string name = "tw-relative-" + std::to_string(getpid()) + ".zip";
  ASSERT_FALSE(fs::exists("other.txt"));
  fs::copy_file(Fixture("other.zip"), name);
  const std::string desktop = folders.Root() / "Desktop/other.txt";
  std::ofstream(desktop) << "the user's desktop file";
  FileUnCompressParam record;
  record.mode = 2;
  Run({tw::Utf8ToWideLossy(name)}, record);
  const std::string here = ReadFile("other.txt");
  fs::remove(name);
  fs::remove("other.txt");
  EXPECT_EQ(ReadFile(desktop), "the user's desktop file");
  EXPECT_EQ(here, "archive other");
  EXPECT_TRUE(ui->conflicts.empty());
}

// Once an answer holds for all, the remaining conflicting items are decided
// in the one extraction pass: they come out with their archive times, as
// items extracted straight to the folder do.
TEST_F(FileUnCompressActionTest, AnswersForAllAreDecidedInOnePass) {
  for (NameConflictChoice choice : {NameConflictChoice::ReplaceAll, NameConflictChoice::SkipAll}) {
    TempFolder here;
    fs::copy_file(Fixture("flat.7z"), here / "flat.7z");
    for (int i = 0; i < 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.txt", i);
      std::ofstream(here / name) << "mine";
    }
    ui = std::make_shared<FakeJobUi>();
    ui->choices = {choice};
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 2;
    job->Start({tw::Utf8ToWideLossy(here / "flat.7z")}, record);
    job->Wait();
    EXPECT_EQ(ui->conflicts.size(), 1u);
    for (int i = 0; i < 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.txt", i);
      SCOPED_TRACE(name);
      if (choice == NameConflictChoice::SkipAll) {
        EXPECT_EQ(ReadFile(here / name), "mine");
        continue;
      }
      std::string expected;
      for (int k = 0; k < 50; ++k) expected += name;
      EXPECT_EQ(ReadFile(here / name), expected);
      if (i == 0) continue;  // the file asked about was copied
      const auto time = fs::last_write_time(here / name);
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::file_clock::to_sys(time).time_since_epoch()).count(),
                1577934245);
    }
    EXPECT_FALSE(job->HadError());
  }
}

// A cancelled password prompt ends that archive and removes what was made
// for it; the refusal is reported.
TEST_F(FileUnCompressActionTest, ACancelledPasswordPromptLeavesNothing) {
  for (int mode : {2, 4}) {
    SCOPED_TRACE(mode);
    TempFolder here;
    fs::copy_file(Fixture("enc.7z"), here / "enc.7z");
    ui = std::make_shared<FakeJobUi>();
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = mode;
    job->Start({tw::Utf8ToWideLossy(here / "enc.7z")}, record);
    job->Wait();
    EXPECT_EQ(ui->passwordRequests.size(), 1u);
    EXPECT_EQ(Listing(here.Path()), (std::map<std::string, std::string>{{"enc.7z", ReadFile(Fixture("enc.7z"))}}));
    ASSERT_FALSE(ErrorTexts().empty());
    EXPECT_EQ(ErrorTexts()[0], L"未输入压缩包密码");
  }
}

// A cancelled job removes everything it made, also for the archives it
// finished before; the user's files stay.
TEST_F(FileUnCompressActionTest, ACancelledJobLeavesNothingItMade) {
  const auto first = Copy("x.zip", "x.zip");
  const auto second = Copy("topdir.zip", "topdir.zip");
  std::ofstream(work / "in/plain.txt") << "mine";
  ui->choices = {NameConflictChoice::Cancel};
  FileUnCompressParam record;
  record.mode = 2;
  Run({first, second}, record);
  EXPECT_EQ(ui->conflicts.size(), 1u);
  auto listing = Listing(work / "in");
  EXPECT_EQ(listing.erase("x.zip") + listing.erase("topdir.zip"), 2u);
  EXPECT_EQ(listing, (std::map<std::string, std::string>{{"plain.txt", "mine"}}));

  // Stopped at its first progress report, with a folder of its own made.
  ui = std::make_shared<FakeJobUi>();
  job = std::make_unique<FileUnCompressAction>(ui);
  job->paused = true;
  record.mode = 4;
  job->Start({first}, record);
  job->cancelled = true;
  job->paused = false;
  job->Wait();
  EXPECT_FALSE(fs::exists(work / "in/x"));
}

// "Delete the archives" deletes only what came out whole: never after a
// partial selection, a skipped item or any error.
TEST_F(FileUnCompressActionTest, ArchivesAreDeletedOnlyAfterAWholeExtraction) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> items;
    bool conflict;  // plain.txt exists and is skipped
    bool deleted;
  } cases[] = {
      {"whole", {}, false, true},
      {"partial selection", {1}, false, false},
      {"skipped item", {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    fs::copy_file(Fixture("topdir.zip"), here / "topdir.zip");
    if (c.conflict) std::ofstream(here / "plain.txt") << "mine";
    ui = std::make_shared<FakeJobUi>();
    ui->choices = {NameConflictChoice::Skip};
    job = std::make_unique<FileUnCompressAction>(ui);
    FileUnCompressParam record;
    record.mode = 0;
    record.deleteArchives = true;
    record.items = c.items;
    job->Start({tw::Utf8ToWideLossy(here / "topdir.zip")}, record);
    job->Wait();
    EXPECT_EQ(!fs::exists(here / "topdir.zip"), c.deleted);
    EXPECT_FALSE(job->HadError());
  }
}

// A zip of these files (name, content), each with mode 0775 and one time.
constexpr std::int64_t kArchiveTime = 1000000000;
void MakeZip(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& files) {
  TempFolder source;
  for (const auto& [name, content] : files) {
    const fs::path path = source / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
    fs::permissions(path, fs::perms(0775));
    const struct timespec times[2] = {{kArchiveTime, 0}, {kArchiveTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  tw::sevenzip::ArchiveCompressor(tw::sevenzip::Formats::Zip).CompressFolderContents(source.PathW(), tw::Utf8ToWideLossy(zip));
}

// What a file system lacks, played through the calls that make a file whole.
struct Lacks {
  const char* what;
  int renameat2, link, rename, chmod;  // the errno each call fails with; 0: works
  bool sizeless, full;                 // statvfs tells no size / no free block
  NameConflictChoice answer;           // for the archive's a.txt beside the user's
  bool whole;                          // every file comes out, else none does
};
const Lacks* g_lacks = nullptr;

int Fails(int error) {
  errno = error;
  return -1;
}
int LackingRenameAt2(int a, const char* b, int c, const char* d, unsigned flags) {
  return g_lacks->renameat2 ? Fails(g_lacks->renameat2) : ::renameat2(a, b, c, d, flags);
}
int LackingLink(int a, const char* b, int c, const char* d, int flags) {
  return g_lacks->link ? Fails(g_lacks->link) : ::linkat(a, b, c, d, flags);
}
int LackingRename(int a, const char* b, int c, const char* d) {
  return g_lacks->rename ? Fails(g_lacks->rename) : ::renameat(a, b, c, d);
}
int LackingChmod(int fd, mode_t mode) { return g_lacks->chmod ? Fails(g_lacks->chmod) : ::fchmod(fd, mode); }
int LackingStatvfs(const char* path, struct statvfs* info) {
  if (::statvfs(path, info) != 0) return -1;
  if (g_lacks->sizeless) info->f_blocks = info->f_bfree = info->f_bavail = 0;
  if (g_lacks->full) info->f_bfree = info->f_bavail = 0;
  return 0;
}

// A file system that cannot rename without replacing, has no hard links,
// cannot store a mode or does not tell its size still gets every file whole
// under its name, with the archive's time, through the writer and the
// answers to a name conflict alike; a call that really fails leaves no file
// and no part of one.
TEST_F(FileUnCompressActionTest, FileSystemsThatLackACallGetWholeFilesOrNone) {
  using C = NameConflictChoice;
  const Lacks cases[] = {
      {"all there", 0, 0, 0, 0, false, false, C::Rename, true},
      {"no rename flags", EINVAL, 0, 0, 0, false, false, C::Rename, true},
      {"no hard links", EINVAL, EPERM, 0, 0, false, false, C::Rename, true},
      {"FUSE without link", ENOSYS, ENOSYS, 0, 0, false, false, C::Rename, true},
      {"neither, not supported", EOPNOTSUPP, EOPNOTSUPP, 0, 0, false, false, C::Rename, true},
      {"FAT refuses the mode", 0, 0, 0, EPERM, false, false, C::Replace, true},
      {"FUSE FAT has no chmod", 0, 0, 0, ENOSYS, false, false, C::Rename, true},
      {"mode not supported", 0, 0, 0, EOPNOTSUPP, false, false, C::Replace, true},
      {"no size told", 0, 0, 0, 0, true, false, C::Replace, true},
      {"rename fails", EIO, 0, 0, 0, false, false, C::Rename, false},
      {"link fails", EINVAL, EIO, 0, 0, false, false, C::Rename, false},
      {"plain rename fails", EINVAL, ENOSYS, EIO, 0, false, false, C::Rename, false},
      {"chmod fails", 0, 0, 0, EIO, false, false, C::Replace, false},
      {"disk full", 0, 0, 0, 0, false, true, C::Rename, false},
  };
  const tw::CommitCalls lacking{LackingRenameAt2, LackingLink, LackingRename, LackingChmod, LackingStatvfs};
  const mode_t mask = ::umask(022);  // the archive's 0775 then needs a mode change
  for (const Lacks& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    MakeZip(here / "arch.zip", {{"a.txt", "archived a"}, {"sub/b.txt", "archived b"}});
    std::ofstream(here / "a.txt") << "mine";
    g_lacks = &c;
    ExtractHereWith(here / "arch.zip", c.answer, lacking);
    std::map<std::string, std::string> expected{{"a.txt", "mine"}};
    if (c.whole) {
      expected["sub/"] = "";
      expected["sub/b.txt"] = "archived b";
      expected[c.answer == C::Rename ? "a_1.txt" : "a.txt"] = "archived a";
    }
    std::map<std::string, std::string> found = Listing(here.Path());
    found.erase("arch.zip");
    if (!c.whole) found.erase("sub/");  // a folder may stay; no file does
    EXPECT_EQ(found, expected);
    EXPECT_EQ(job->HadError(), !c.whole);
    for (const std::string name : {"sub/b.txt", c.answer == C::Rename ? "a_1.txt" : "a.txt"}) {
      struct stat st {};
      if (!c.whole || ::stat((here / name).c_str(), &st) != 0) continue;
      EXPECT_EQ(st.st_mtime, kArchiveTime) << name;
      if (c.chmod == 0) { EXPECT_EQ(st.st_mode & 07777, 0775u) << name; }
    }
  }
  ::umask(mask);
}

// A disk the numbered place's files reach in a move, played through the
// calls that make a file whole: a rename between two folders crosses disks,
// and the file system refuses modes with `chmod`; a home disk with no room
// left.
struct Stick {
  const char* what;
  bool skipAll;  // "Skip all" for a.txt beside a user's sub/, else a second run beside folder/
  bool crossDisk;
  int chmod;      // the errno fchmod fails with; 0: works
  bool homeFull;  // the data folder's disk has no free block
  bool whole;     // the numbered place gets every file, else none
};
const Stick* g_stick = nullptr;
std::string g_dataHome;

int StickRename(int fromFd, const char* from, int toFd, const char* to) {
  const bool oneFolder = fromFd == toFd && fs::path(from).parent_path() == fs::path(to).parent_path();
  return g_stick->crossDisk && !oneFolder ? Fails(EXDEV) : ::renameat(fromFd, from, toFd, to);
}
int StickChmod(int fd, mode_t mode) { return g_stick->chmod ? Fails(g_stick->chmod) : ::fchmod(fd, mode); }
int StickStatvfs(const char* path, struct statvfs* info) {
  if (::statvfs(path, info) != 0) return -1;
  if (g_stick->homeFull && std::string_view(path).starts_with(g_dataHome)) info->f_bfree = info->f_bavail = 0;
  return 0;
}

// Extracting beside a folder of the archive's top name fills "name(N)" with
// whole files that keep the archive's time, whatever the move between disks
// meets; nothing staged stays (a killed run's staging folder included), and
// a move that really fails leaves no file and no part of one.
TEST_F(FileUnCompressActionTest, ANumberedPlaceComesOutWholeOnADiskThatRefusesModes) {
  const Stick cases[] = {
      {"another disk", false, true, 0, false, true},
      {"FAT refuses the mode", false, true, EPERM, false, true},
      {"FUSE has no chmod", false, true, ENOSYS, false, true},
      {"mode not supported", false, true, EOPNOTSUPP, false, true},
      {"skip all, FAT", true, true, EPERM, false, true},
      {"home disk full", false, false, 0, true, true},
      {"the copy fails", false, true, EIO, false, false},
  };
  const tw::CommitCalls stick{::renameat2, ::linkat, StickRename, StickChmod, StickStatvfs};
  g_dataHome = folders.Root() / "data";
  // The writer then stores the archive's 0775 as it makes a file: only the
  // move's copies set a mode.
  const mode_t mask = ::umask(002);
  for (const Stick& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    std::map<std::string, std::string> expected;  // beside the archive, the numbered place aside
    std::map<std::string, std::string> placed;    // in the numbered place
    if (c.skipAll) {
      MakeZip(here / "folder.zip", {{"a.txt", "archived a"}, {"sub/b.txt", "archived b"}});
      std::ofstream(here / "a.txt") << "mine";
      fs::create_directory(here / "sub");
      expected = {{"a.txt", "mine"}, {"sub/", ""}};
      placed = {{"sub(1)/", ""}, {"sub(1)/b.txt", "archived b"}};
    } else {
      MakeZip(here / "folder.zip", {{"folder/a.txt", "archived a"}, {"folder/sub/b.txt", "archived b"}});
      fs::create_directory(here / "folder");
      std::ofstream(here / "folder/a.txt") << "first run";
      expected = {{"folder/", ""}, {"folder/a.txt", "first run"}};
      placed = {{"folder(1)/", ""}, {"folder(1)/a.txt", "archived a"}, {"folder(1)/sub/", ""},
                {"folder(1)/sub/b.txt", "archived b"}};
    }
    const fs::path killed = here / twtest::LeftPartName("extract", "");
    fs::create_directories(killed / "folder");
    std::ofstream(killed / "folder/a.txt") << "half";
    g_stick = &c;
    ExtractHereWith(here / "folder.zip", NameConflictChoice::SkipAll, stick);
    std::map<std::string, std::string> found = Listing(here.Path());
    EXPECT_EQ(found.erase("folder.zip"), 1u) << "the archive stays";
    if (c.whole) {
      expected.insert(placed.begin(), placed.end());
    } else {
      // A folder may stay; no file does.
      const auto folder = [](const auto& entry) { return entry.first.ends_with('/'); };
      std::erase_if(found, folder);
      std::erase_if(expected, folder);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(job->HadError(), !c.whole);
    EXPECT_EQ(ui->conflicts.size(), c.skipAll ? 1u : 0u);
    EXPECT_TRUE(NothingStaged(here.Path()));
    if (!c.whole) continue;
    for (const auto& [name, content] : placed) {
      struct stat st {};
      if (name.ends_with('/')) continue;
      EXPECT_EQ(::stat((here / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mtime, kArchiveTime) << name;
    }
  }
  ::umask(mask);
}

// A name whose last dot starts no extension (245 bytes, of a file system's
// 255) comes out under a part name that fits.
TEST_F(FileUnCompressActionTest, ALongNameWithADotComesOut) {
  const std::string name = "v1.2 " + std::string(240, 'x');
  TempFolder here;
  MakeZip(here / "long.zip", {{name, "long"}, {"sub/" + name, "deeper"}});
  FileUnCompressParam record;
  record.mode = 2;
  job->Start({tw::Utf8ToWideLossy(here / "long.zip")}, record);
  job->Wait();
  EXPECT_FALSE(job->HadError()) << (ErrorTexts().empty() ? std::string() : tw::WideToUtf8Lossy(ErrorTexts()[0]));
  std::map<std::string, std::string> found = Listing(here.Path());
  found.erase("long.zip");
  EXPECT_EQ(found, (std::map<std::string, std::string>{{name, "long"}, {"sub/", ""}, {"sub/" + name, "deeper"}}));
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
