/*
 * Exercises the folder and file-name helpers against a temporary tree under the fixture's root.
 * The tests cover where the app's data folder lands, which calls create it and with what mode, and
 * how free file and folder names are found and reserved. They also cover how folder chains are
 * built when threads race, and how writability is probed. All expected paths are written in terms
 * of root, so the data folder is root/data/TWZip/ and the desktop is root/home throughout.
 */
#include "app/core/files/FolderOps.h"

#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "app/core/files/AppFolders.h"
#include "app/core/files/PathText.h"
#include "tests/support/TempHome.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

using FolderOps = TempHome;

// The data folder comes back with a trailing separator, while the common data folder has two
// forms, with and without it. The module path only has to be absolute here.
TEST_F(FolderOps, DataFolderFollowsXdgDataHome) {
  EXPECT_EQ(GetDataDir(), W(root / "data/TWZip/"));
  EXPECT_EQ(GetCommonAppDataPath(), W(root / "data/"));
  EXPECT_EQ(GetCommonAppDataDir(), W(root / "data"));
  EXPECT_EQ(GetDesktopDir(), W(root / "home"));
  std::wstring self;
  ASSERT_TRUE(GetModuleFilePath(self));
  EXPECT_EQ(self.substr(0, 1), L"/");
}

// Whichever call creates the data folder makes it private; the folders
// inside it and the user's own folders keep the usual mode.
TEST_F(FolderOps, DataFolderIsCreatedPrivateByEveryFolderCall) {
  // Fixing the umask makes the mode of ordinary new folders predictable (the usual mode below),
  // and the old mask is put back at the end.
  const mode_t mask = ::umask(022);
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const fs::perms usual = fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write);
  // Each entry reaches the data folder through a different call. GetDataDir ends in a separator,
  // so substr strips it for the calls that take a bare folder.
  const std::vector<std::function<void(const std::wstring&)>> creators = {
      [](const std::wstring& data) { EXPECT_TRUE(CreateFolderPath(data + L"moudle-zip")); },
      [](const std::wstring& data) { EXPECT_EQ(CreateDirRecursive((data + L"temp/").c_str()), 0); },
      [](const std::wstring& data) { EXPECT_EQ(CreateDirRecursive(data.c_str()), 0); },
      [](const std::wstring& data) { EnsureFolder(data.substr(0, data.size() - 1)); },
      [](const std::wstring& data) { EXPECT_EQ(PrepareFolder(data.substr(0, data.size() - 1)), data); },
  };
  for (std::size_t i = 0; i < creators.size(); ++i) {
    // Removing the data folder first makes the creator under test the one that actually creates
    // it, so each call is checked on its own; the index in the failure message names which one
    // failed.
    fs::remove_all(root / "data/TWZip");
    creators[i](GetDataDir());
    EXPECT_EQ(mode(root / "data/TWZip"), fs::perms::owner_all) << i;
    // Only the first creator makes a subfolder, and that subfolder must keep the usual mode rather
    // than take the private one of its parent.
    if (fs::exists(root / "data/TWZip/moudle-zip")) { EXPECT_EQ(mode(root / "data/TWZip/moudle-zip"), usual); }
  }
  // Doubled separators name the same folder.
  fs::remove_all(root / "data/TWZip");
  EXPECT_TRUE(CreateFolderPath(W(root) + L"//data//TWZip/"));
  EXPECT_EQ(mode(root / "data/TWZip"), fs::perms::owner_all);
  // A TWZip folder outside the data folder is not made private, so the rule follows the whole
  // path, not the last name.
  EXPECT_TRUE(CreateFolderPath(W(root / "out/TWZip")));
  EXPECT_EQ(mode(root / "out/TWZip"), usual);
  ::umask(mask);
}

// Since a.zip is taken, the first free name gets the suffix _1, and the name is held by creating
// an empty file under it.
TEST_F(FolderOps, MakeUniqueFilePathReservesTheFirstFreeName) {
  Touch(root / "a.zip");
  const std::wstring first = MakeUniqueFilePath(W(root), L"a", L"zip");
  EXPECT_EQ(first, W(root / "a_1.zip"));
  EXPECT_TRUE(fs::is_regular_file(root / "a_1.zip"));
  EXPECT_EQ(fs::file_size(root / "a_1.zip"), 0u);
  // A trailing separator on the folder is not doubled, and because a_1.zip now exists the next
  // call moves on to a_2.zip.
  EXPECT_EQ(MakeUniqueFilePath(W(root) + L"/", L"a", L"zip"), W(root / "a_2.zip"));
  // Blanks, quotes and non-ASCII names are plain names.
  EXPECT_EQ(MakeUniqueFilePath(W(root), L"it's \"压缩\" 1", L"7z"), W(root) + L"/it's \"压缩\" 1.7z");
}

TEST_F(FolderOps, MakeUniqueFilePathRefusesLongNamesAndStopsOnErrors) {
  // A 300-character name is refused outright with an empty result rather than shortened.
  EXPECT_EQ(MakeUniqueFilePath(W(root), std::wstring(300, L'x'), L"zip"), L"");
  // A folder in the way counts as taken.
  fs::create_directory(root / "b.zip");
  EXPECT_EQ(MakeUniqueFilePath(W(root), L"b", L"zip"), W(root / "b_1.zip"));
  // A missing folder fails at once instead of trying every number.
  EXPECT_EQ(MakeUniqueFilePath(W(root / "missing"), L"a", L"zip"), L"");
  // An empty folder is treated like a missing one and gives an empty result.
  EXPECT_EQ(MakeUniqueFilePath(L"", L"a", L"zip"), L"");
  // UTF-16 units count: 128 CJK letters outside the BMP are 256 units.
  EXPECT_EQ(MakeUniqueFilePath(W(root), std::wstring(128, L'\U00020000'), L"zip"), L"");
}

TEST_F(FolderOps, MakeUniqueFilePathInReadOnlyFolderFailsFast) {
  // sysfs refuses new files to root as well, so this runs under any user.
  ASSERT_TRUE(fs::is_directory("/sys/kernel"));
  // The call must fail without leaving a file behind.
  EXPECT_EQ(MakeUniqueFilePath(L"/sys/kernel", L"a", L"zip"), L"");
  EXPECT_FALSE(fs::exists("/sys/kernel/a.zip"));
  if (::geteuid() == 0) return;  // root writes into any folder of its own
  fs::create_directory(root / "ro");
  // Read and execute without write: the folder can be listed but nothing can be created in it.
  fs::permissions(root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(MakeUniqueFilePath(W(root / "ro"), L"a", L"zip"), L"");
}

// PrepareFolder reuses an existing folder as it is. A file with the name sends it to the first
// free name with a (n) suffix, which it then creates.
TEST_F(FolderOps, PrepareFolderReusesFoldersAndStepsAroundFiles) {
  fs::create_directory(root / "out");
  EXPECT_EQ(PrepareFolder(W(root / "out")), W(root / "out/"));
  Touch(root / "x");
  EXPECT_EQ(PrepareFolder(W(root / "x")), W(root / "x(0)/"));
  EXPECT_TRUE(fs::is_directory(root / "x(0)"));
  Touch(root / "y");
  Touch(root / "y(0)");
  fs::create_directory(root / "y(1)");
  // y and y(0) are files but y(1) is already a folder, so it is accepted rather than stepped over.
  EXPECT_EQ(MakeUniqueFolder(W(root / "y")), W(root / "y(1)/"));
  EXPECT_EQ(PrepareFolder(W(root / "new")), W(root / "new/"));
  EXPECT_TRUE(fs::is_directory(root / "new"));
  // No folder named is no folder, never the root.
  EXPECT_EQ(PrepareFolder(L""), L"");
  EXPECT_EQ(MakeUniqueFolder(L""), L"");
}

// CreateDirRecursive reports by number: 0 on success, 22 for a null path and -1 when a file blocks
// the chain. CreateFolderPath reports by bool, and an existing chain counts as success with or
// without a trailing separator.
TEST_F(FolderOps, CreateFolderPathBuildsChainsAndFailsOnFiles) {
  EXPECT_TRUE(CreateFolderPath(W(root / "a/b/c")));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_TRUE(CreateFolderPath(W(root / "a/b/c/")));
  Touch(root / "file");
  EXPECT_FALSE(CreateFolderPath(W(root / "file")));
  EXPECT_FALSE(CreateFolderPath(W(root / "file/sub")));
  EXPECT_FALSE(CreateFolderPath(L""));
  EXPECT_EQ(CreateDirRecursive(nullptr), 22);
  EXPECT_EQ(CreateDirRecursive((W(root / "r/s//t//")).c_str()), 0);
  EXPECT_TRUE(fs::is_directory(root / "r/s/t"));
  EXPECT_EQ(CreateDirRecursive((W(root / "file/t")).c_str()), -1);
  EnsureFolder(W(root / "one"));
  EXPECT_TRUE(fs::is_directory(root / "one"));
}

// Sixteen threads build four leaves (i % 4) under a shared p/q/r prefix, so several race to create
// the same parents; a parent made by another thread in between must not count as a failure.
TEST_F(FolderOps, OverlappingChainsFromManyThreadsAllSucceed) {
  std::vector<std::thread> threads;
  std::vector<int> results(16, 0);
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      results[i] = CreateFolderPath(W(root / "p/q/r" / std::to_string(i % 4) / "s")) ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 1);
}

// TestFolderWritable succeeds only for an existing folder and leaves nothing in it, which the
// empty home and the unchanged entry count below confirm.
TEST_F(FolderOps, TestFolderWritable) {
  EXPECT_TRUE(TestFolderWritable(W(root)));
  EXPECT_TRUE(fs::is_empty(root / "home"));
  EXPECT_FALSE(TestFolderWritable(L""));
  EXPECT_FALSE(TestFolderWritable(W(root / "missing")));
  // With false a missing folder still passes; with true it fails, yet an empty first path with
  // true passes.
  EXPECT_TRUE(IsFolderWritable(false, W(root / "missing"), W(root)));
  EXPECT_FALSE(IsFolderWritable(true, W(root / "missing"), W(root)));
  EXPECT_TRUE(IsFolderWritable(true, L"", W(root)));
  const auto before = std::distance(fs::directory_iterator(root), fs::directory_iterator());
  EXPECT_TRUE(TestFolderWritable(W(root)));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), before);
}

}  // namespace

namespace {

// Each name, including one starting with a dash and ones holding a newline or tab, must come
// through as a literal path component in folder creation, PrepareFolder and MakeUniqueFilePath.
TEST_F(FolderOps, OddNamesAreJustNames) {
  for (const wchar_t* name : {L"a b", L"it's", L"\"q\"", L"中文 名", L"line\nbreak", L"tab\there", L"-rf"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring folder = W(root) + L"/" + name;
    ASSERT_TRUE(CreateFolderPath(folder + L"/sub"));
    EXPECT_EQ(PrepareFolder(folder), folder + L"/");
    const std::wstring file = MakeUniqueFilePath(folder, name, L"zip");
    EXPECT_EQ(file, folder + L"/" + name + L".zip");
    EXPECT_TRUE(PathExists(file));
  }
  // No exact UTF-8 form: refused rather than guessed.
  const std::wstring unpaired(1, static_cast<wchar_t>(0xDC00));
  EXPECT_FALSE(CreateFolderPath(W(root) + L"/" + unpaired));
  EXPECT_EQ(MakeUniqueFilePath(W(root), unpaired, L"zip"), L"");
  // An embedded NUL would cut the path short, so the call must fail instead.
  EXPECT_FALSE(CreateFolderPath(W(root) + L"/nul" + std::wstring(1, L'\0') + L"x"));
}

}  // namespace
