/*
 * Tests the tw::core file helpers on a real temporary folder from the TempHome fixture and checks
 * results on disk with std::filesystem and twtest::ReadFile. Beyond deletion, copying, moving,
 * listing and sizes, it covers failure paths: CopyFileReplace must leave the target whole and no
 * extra file beside it when a copy fails, CollectFiles must list a deep tree under a low
 * descriptor limit and report folders it could not read, and moves between file systems must copy
 * first and then remove the source. Cross-disk moves are simulated by installing a tw::CommitCalls
 * table of system-call functions through tw::testing::UseCommitCalls around each move, then
 * clearing it with nullptr.
 */
#include "app/core/files/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "app/core/files/CFileInfo.h"
#include "platform/base/FileCommit.h"
#include "platform/base/PartFile.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

using FileOps = TempHome;

TEST_F(FileOps, DeleteRefusesEmptyRelativeAndRootPaths) {
  // Each input is empty, relative, or resolves to "/", so both delete helpers must return false.
  for (const wchar_t* bad : {L"", L"/", L"//", L"/..", L"/./", L"relative", L"."}) {
    EXPECT_FALSE(DeleteFolder(bad)) << testing::PrintToString(std::wstring(bad));
    EXPECT_FALSE(ShellDeleteFile(bad));
  }
  fs::create_directories(root / "t/sub");
  Touch(root / "t/sub/f");
  EXPECT_TRUE(DeleteFolder(W(root / "t")));
  EXPECT_FALSE(fs::exists(root / "t"));
  EXPECT_FALSE(DeleteFolder(W(root / "t")));  // nothing there
}

TEST_F(FileOps, DeleteRemovesLinksNotTheirTargets) {
  fs::create_directories(root / "keep");
  Touch(root / "keep/precious", "x");
  fs::create_directories(root / "t");
  // The link leads outside the deleted folder; keep/precious surviving shows the link was removed,
  // not followed.
  fs::create_directory_symlink(root / "keep", root / "t/link");
  EXPECT_TRUE(DeleteFolder(W(root / "t")));
  EXPECT_TRUE(fs::exists(root / "keep/precious"));
}

TEST_F(FileOps, CopyMoveAndReplace) {
  Touch(root / "a.txt", "one");
  fs::create_directory(root / "dest");
  EXPECT_TRUE(ShellCopyFile(W(root / "a.txt"), W(root / "dest")));
  EXPECT_TRUE(fs::exists(root / "dest/a.txt"));
  Touch(root / "b.txt", "two");
  EXPECT_TRUE(CopyFileReplace(W(root / "b.txt"), W(root / "dest/a.txt")));
  // Reading the file back shows "two" replaced "one", which a size check alone could not show,
  // since both are 3 bytes.
  EXPECT_EQ(twtest::ReadFile((root / "dest/a.txt").string()), "two");
  EXPECT_TRUE(ShellMoveFile(W(root / "b.txt"), W(root / "c.txt")));
  EXPECT_FALSE(fs::exists(root / "b.txt"));
  EXPECT_TRUE(fs::exists(root / "c.txt"));
  fs::create_directories(root / "tree/x");
  Touch(root / "tree/x/y");
  EXPECT_TRUE(ShellCopyFile(W(root / "tree"), W(root / "tree2")));
  EXPECT_TRUE(fs::exists(root / "tree2/x/y"));
  EXPECT_FALSE(ShellCopyFile(W(root / "none"), W(root / "z")));
  EXPECT_FALSE(ShellMoveFile(W(root / "none"), W(root / "z")));
}

// The old file stays whole until a complete copy takes its place: a copy
// that cannot be made leaves it untouched and no temporary file behind.
TEST_F(FileOps, CopyFileReplaceKeepsTheTargetWhenTheCopyFails) {
  fs::create_directories(root / "out");
  fs::create_directories(root / "src/folder");
  ::mkfifo((root / "src/fifo").c_str(), 0644);
  // A missing path, a folder and a named pipe are three sources that cannot be copied as a regular
  // file.
  for (const char* source : {"src/missing", "src/folder", "src/fifo"}) {
    SCOPED_TRACE(source);
    // The target is rewritten on each pass so every case starts from the user's content.
    Touch(root / "out/target.txt", "the user's file");
    EXPECT_FALSE(CopyFileReplace(W(root / source), W(root / "out/target.txt")));
    EXPECT_EQ(twtest::ReadFile((root / "out/target.txt").string()), "the user's file");
    // A single entry in out means only the target is there, so the failed copy left no temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
  }
  Touch(root / "src/new.txt", "new");
  EXPECT_TRUE(CopyFileReplace(W(root / "src/new.txt"), W(root / "out/target.txt")));
  EXPECT_EQ(twtest::ReadFile((root / "out/target.txt").string()), "new");
  // After a successful copy out still holds a single entry: the new content took the target's
  // place without leaving a second file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
}

TEST_F(FileOps, CopyFileReplaceRefusesAFolderAtTheTarget) {
  Touch(root / "new.txt", "new");
  fs::create_directories(root / "out/target/inner");
  Touch(root / "out/target/inner/precious", "keep");
  // A folder at the target is refused: it is neither replaced nor written into.
  EXPECT_FALSE(CopyFileReplace(W(root / "new.txt"), W(root / "out/target")));
  EXPECT_EQ(twtest::ReadFile((root / "out/target/inner/precious").string()), "keep");
  EXPECT_FALSE(fs::exists(root / "out/target/new.txt"));
  // A link at the target is replaced, its folder left alone.
  fs::create_directory_symlink(root / "out/target", root / "out/link");
  EXPECT_TRUE(CopyFileReplace(W(root / "new.txt"), W(root / "out/link")));
  EXPECT_EQ(twtest::ReadFile((root / "out/link").string()), "new");
  // symlink_status looks at the link itself, so a regular file here means the link was replaced
  // rather than written through to its folder.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "out/link")));
  EXPECT_TRUE(fs::exists(root / "out/target/inner/precious"));
}

// Descriptors run out long before the tree ends: the walk must still list it
// whole, since it keeps no folder open while it descends.
TEST_F(FileOps, CollectFilesListsATreeDeeperThanTheDescriptorLimit) {
  fs::path deep = root / "deep";
  std::vector<std::wstring> expected;
  // 64 nested folders, each holding one file.
  for (int level = 0; level < 64; ++level) {
    deep /= "d";
    fs::create_directories(deep);
    Touch(deep / "f");
    expected.push_back(W(deep / "f"));
  }
  int open = 0;
  // Counts the descriptors this process has open now by listing /proc/self/fd.
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++open;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // The soft limit is set to the current count plus 16, well below 64 levels, so a walk holding
  // one open descriptor per level would run out.
  low.rlim_cur = static_cast<rlim_t>(open + 16);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<std::wstring> files;
  const bool whole = CollectFiles(W(root / "deep").c_str(), files);
  // The limit is restored before any EXPECT, and only this ASSERT could return early from here on,
  // so the process is not left short of descriptors.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  // True means the whole tree was listed.
  EXPECT_TRUE(whole);
  std::sort(files.begin(), files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

TEST_F(FileOps, CollectFilesReportsWhatItCouldNotList) {
  fs::create_directories(root / "w/open");
  fs::create_directories(root / "w/shut");
  Touch(root / "w/open/f");
  // A file still being written (or left by a killed writer) is no one's input.
  Touch(root / "w/open" / tw::PartFileName("f", "jpg", false));
  std::vector<std::wstring> files;
  EXPECT_TRUE(CollectFiles(W(root / "w").c_str(), files));
  // Missing and null paths return false and add nothing, so files still holds only f.
  EXPECT_FALSE(CollectFiles(W(root / "missing").c_str(), files));
  EXPECT_FALSE(CollectFiles(nullptr, files));
  EXPECT_EQ(files, std::vector<std::wstring>{W(root / "w/open/f")});
  if (::geteuid() == 0) return;  // root lists any folder
  // With every permission removed, shut cannot be read: the walk returns false yet keeps the files
  // it did list.
  fs::permissions(root / "w/shut", fs::perms::none);
  files.clear();
  EXPECT_FALSE(CollectFiles(W(root / "w").c_str(), files));
  EXPECT_EQ(files, std::vector<std::wstring>{W(root / "w/open/f")});
  fs::permissions(root / "w/shut", fs::perms::owner_all);
}

// Moving between file systems copies, then removes the source; a copy that
// fails half way leaves the source whole and no half copy behind.
TEST_F(FileOps, MoveAcrossFileSystemsCopiesThenRemoves) {
  struct stat shm{}, here{};
  // /dev/shm serves as a second file system only if it exists and has a different st_dev from
  // root; otherwise the test is skipped.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // The process id in the name keeps parallel runs apart, and remove_all clears anything left by
  // an earlier run.
  const fs::path away = fs::path("/dev/shm") / ("tw-move-" + std::to_string(::getpid()));
  fs::remove_all(away);
  fs::create_directories(away / "tree/sub");
  Touch(away / "single.bin", std::string(70000, 'q'));
  Touch(away / "tree/a", "alpha");
  Touch(away / "tree/sub/b", "beta");
  EXPECT_TRUE(ShellMoveFile(W(away / "single.bin"), W(root / "single.bin")));
  EXPECT_EQ(twtest::ReadFile((root / "single.bin").string()), std::string(70000, 'q'));
  EXPECT_FALSE(fs::exists(away / "single.bin"));
  fs::create_directory(root / "into");
  // Moving a folder onto an existing folder places it inside, as into/tree.
  EXPECT_TRUE(ShellMoveFile(W(away / "tree"), W(root / "into")));
  EXPECT_EQ(twtest::ReadFile((root / "into/tree/sub/b").string()), "beta");
  EXPECT_FALSE(fs::exists(away / "tree"));

  // A pipe inside the tree cannot be copied: the move fails after the files
  // before it were copied.
  fs::create_directories(away / "broken/first");
  Touch(away / "broken/first/f", "one");
  ASSERT_EQ(::mkfifo((away / "broken/pipe").c_str(), 0600), 0);
  Touch(away / "broken/z", "last");
  // The failed move leaves every source entry in place, including those copied before the pipe,
  // and no target folder.
  EXPECT_FALSE(ShellMoveFile(W(away / "broken"), W(root / "broken")));
  EXPECT_EQ(twtest::ReadFile((away / "broken/first/f").string()), "one");
  EXPECT_EQ(twtest::ReadFile((away / "broken/z").string()), "last");
  EXPECT_TRUE(fs::is_fifo(away / "broken/pipe"));
  EXPECT_FALSE(fs::exists(root / "broken"));
  // A target nobody may write into (sysfs refuses root too).
  EXPECT_FALSE(ShellMoveFile(W(away / "broken/z"), L"/sys/kernel/z"));
  // The source file survives the refused move.
  EXPECT_EQ(twtest::ReadFile((away / "broken/z").string()), "last");
  fs::remove_all(away);
}

// Another disk as a move meets it: a rename between two folders crosses
// disks, and fchmod fails with g_chmod.
int g_chmod = 0;
// Sets errno and returns -1, the way the POSIX calls it replaces report failure.
int Fails(int error) {
  errno = error;
  return -1;
}
// A rename inside one folder through one descriptor still uses renameat; any other fails with
// EXDEV, the error for a rename across file systems, so moving between folders has to copy.
int CrossDiskRename(int fromFd, const char* from, int toFd, const char* to) {
  const bool oneFolder = fromFd == toFd && fs::path(from).parent_path() == fs::path(to).parent_path();
  return oneFolder ? ::renameat(fromFd, from, toFd, to) : Fails(EXDEV);
}
// With g_chmod at 0 this calls the real fchmod; otherwise it fails with that errno.
int RefusingChmod(int fd, mode_t mode) { return g_chmod ? Fails(g_chmod) : ::fchmod(fd, mode); }
int SystemRenameAt2(int a, const char* b, int c, const char* d, unsigned flags) { return ::renameat2(a, b, c, d, flags); }

// A move to another disk copies each file whole under its name with its
// time, also where that disk cannot store a mode, and a file there only by
// a rename; a copy that fails leaves the source whole, the target's file as
// it was, and no part file.
TEST_F(FileOps, AMoveToADiskThatRefusesModesLosesNothing) {
  // Each case gives the errno the chmod replacement returns and whether the move must succeed:
  // EPERM, ENOSYS and EOPNOTSUPP must not stop it, while EIO must fail it.
  const struct {
    const char* what;
    int chmod;
    bool moved;
  } cases[] = {
      {"modes stored", 0, true},         {"FAT", EPERM, true},          {"FUSE without chmod", ENOSYS, true},
      {"not supported", EOPNOTSUPP, true}, {"the write fails", EIO, false},
  };
  // Only the third and fourth entries replace system calls; the rest call through to the system.
  const tw::CommitCalls crossDisk{SystemRenameAt2, ::linkat, CrossDiskRename, RefusingChmod, ::statvfs};
  // Access and modification times are both set to second 1000000000, so a copy stamped with the
  // current time would not match.
  const struct timespec archived[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Folders are rebuilt each case, since a successful case moves from/tree away.
    fs::remove_all(root / "from");
    fs::remove_all(root / "to");
    fs::create_directories(root / "from/tree/sub");
    fs::create_directories(root / "to/tree");
    Touch(root / "from/tree/a.txt", "alpha");
    Touch(root / "from/tree/sub/b.txt", "beta");
    // The target already holds a different a.txt, which a failed move must leave as it was.
    Touch(root / "to/tree/a.txt", "the user's a");
    for (const char* name : {"from/tree/a.txt", "from/tree/sub/b.txt"})
      ASSERT_EQ(::utimensat(AT_FDCWD, (root / name).c_str(), archived, 0), 0);
    g_chmod = c.chmod;
    // The table is installed only around the move, so setup and checks use the real calls.
    tw::testing::UseCommitCalls(&crossDisk);
    const bool moved = ShellMoveFile(W(root / "from/tree"), W(root / "to"));
    tw::testing::UseCommitCalls(nullptr);
    EXPECT_EQ(moved, c.moved);
    // from/tree must remain exactly when the move failed.
    EXPECT_EQ(fs::exists(root / "from/tree"), !c.moved);
    const std::string a = twtest::ReadFile((root / "to/tree/a.txt").string());
    EXPECT_EQ(a, c.moved ? "alpha" : "the user's a");
    if (c.moved) {
      EXPECT_EQ(twtest::ReadFile((root / "to/tree/sub/b.txt").string()), "beta");
      for (const char* name : {"to/tree/a.txt", "to/tree/sub/b.txt"}) {
        struct stat st{};
        EXPECT_EQ(::stat((root / name).c_str(), &st), 0) << name;
        // archived[1] is the modification time given to utimensat, so the moved files must keep
        // it.
        EXPECT_EQ(st.st_mtime, archived[1].tv_sec) << name;
      }
    } else {
      EXPECT_EQ(twtest::ReadFile((root / "from/tree/a.txt").string()), "alpha");
      EXPECT_EQ(twtest::ReadFile((root / "from/tree/sub/b.txt").string()), "beta");
    }
    // No name anywhere under to may be a part-file name, whether the move succeeded or failed.
    for (const auto& entry : fs::recursive_directory_iterator(root / "to"))
      EXPECT_FALSE(tw::IsPartFileName(entry.path().filename().string())) << entry.path();
  }
}

TEST_F(FileOps, CollectFilesWalksFilesButNotLinkedFolders) {
  fs::create_directories(root / "w/sub/deeper");
  Touch(root / "w/one");
  Touch(root / "w/.hidden");
  Touch(root / "w/sub/two");
  Touch(root / "w/sub/deeper/three");
  // The loop link points back to w; no path through it may be listed, though the file link is.
  fs::create_directory_symlink(root / "w", root / "w/sub/loop");
  fs::create_symlink(root / "w/one", root / "w/filelink");
  std::vector<std::wstring> files;
  // The trailing slash must not produce doubled slashes in the listed paths.
  CollectFiles((W(root / "w") + L"/").c_str(), files);
  std::sort(files.begin(), files.end());
  const std::vector<std::wstring> expected = {W(root / "w/.hidden"), W(root / "w/filelink"), W(root / "w/one"),
                                              W(root / "w/sub/deeper/three"), W(root / "w/sub/two")};
  EXPECT_EQ(files, expected);
  files.clear();
  CollectFiles(W(root / "w/one").c_str(), files);
  EXPECT_EQ(files, std::vector<std::wstring>{W(root / "w/one")});
  CollectFiles(nullptr, files);
  // Null and missing paths add nothing, leaving only w/one.
  CollectFiles(W(root / "missing").c_str(), files);
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(FileOps, DeleteMagickTempFilesOnlyTouchesItsOwn) {
  Touch(root / "magick-123");
  Touch(root / "magick-abc");
  Touch(root / "my-magick-1");
  fs::create_directory(root / "magick-folder");
  // Only regular files whose names begin with "magick-" are removed; the folder and "my-magick-1"
  // stay.
  DeleteMagickTempFiles(W(root) + L"/");
  EXPECT_FALSE(fs::exists(root / "magick-123"));
  EXPECT_FALSE(fs::exists(root / "magick-abc"));
  EXPECT_TRUE(fs::exists(root / "my-magick-1"));
  EXPECT_TRUE(fs::exists(root / "magick-folder"));
}

TEST_F(FileOps, SizesAndFreeSpace) {
  Touch(root / "f", std::string(1536, 'x'));
  EXPECT_EQ(GetFileSizeByPath(W(root / "f")), 1536u);
  EXPECT_EQ(GetFileSizeByPath(W(root / "missing")), 0u);
  EXPECT_EQ(GetFileSizeByPath(W(root)), 0u);
  EXPECT_GT(GetDiskFreeBytes(W(root)), 0u);
  // What the user may write: blocks reserved for root do not count.
  struct statvfs sv{};
  ASSERT_EQ(::statvfs(root.c_str(), &sv), 0);
  const double avail = static_cast<double>(sv.f_bavail) * sv.f_frsize;
  // Reserved space is the free blocks that unprivileged users may not use, times the fragment
  // size.
  const double reserved = static_cast<double>(sv.f_bfree - sv.f_bavail) * sv.f_frsize;
  // Checked only when some blocks are reserved; a tolerance of half the reserve fails a result
  // that counts all free blocks.
  if (reserved > 0) { EXPECT_NEAR(static_cast<double>(GetDiskFreeBytes(W(root))), avail, reserved / 2); }
  // A missing folder is measured on its nearest existing parent; other
  // processes write meanwhile, so compare loosely.
  const double fromMissing = static_cast<double>(GetDiskFreeBytes(W(root / "not/yet/made")));
  // The tolerance is one gigabyte (1024 * 1024 * 1024 bytes).
  EXPECT_NEAR(fromMissing, static_cast<double>(GetDiskFreeBytes(W(root))), 1024.0 * 1024 * 1024);
  // A relative path gives 0 free bytes.
  EXPECT_EQ(GetDiskFreeBytes(L"relative/path"), 0u);
  CFileInfo info;
  ASSERT_TRUE(info.Load(W(root / "f")));
  EXPECT_EQ(info.size, 1536u);
  // 1536 / 1024 = 1.5, shown with one decimal; 2048 below gives "2KB" without one.
  EXPECT_EQ(info.GetSizeText(), L"1.5KB");
  EXPECT_GE(info.GetWriteTime().wYear, 2020);
  EXPECT_EQ(info.GetFolder(), W(root));
  info.path = L"/x/archive.tar.gz";
  // Only the last extension is dropped: ".gz" goes, ".tar" stays.
  EXPECT_EQ(info.GetTitle(), L"archive.tar");
  info.size = 2048;
  EXPECT_EQ(info.GetSizeText(), L"2KB");
  CFileInfo missing;
  // Load returns false for a file that does not exist.
  EXPECT_FALSE(missing.Load(W(root / "missing")));
}

}  // namespace
