/*
 * Checks the file helpers against a real temporary folder from the TempHome fixture, which is
 * aliased as FileOps so TEST_F groups these tests under that name and each test builds its files
 * under root. Each test sets up files, folders and links with std::filesystem, calls one helper,
 * then checks the disk with std::filesystem rather than trusting the return value alone. The tests
 * cover paths the delete helpers must refuse, deletion that stops at links, copying and moving of
 * files and whole trees, listing files under a folder, removing temporary files by name prefix,
 * and size and free-space queries, including through CFileInfo.
 */
#include "app/core/FileOps.h"

#include <algorithm>

#include "app/core/CFileInfo.h"
#include "tests/support/TempHome.h"

namespace fs = std::filesystem;

namespace {

using FileOps = TempHome;

TEST_F(FileOps, DeleteRefusesEmptyRelativeAndRootPaths) {
  // Each input is empty, relative, or names the filesystem root ("//", "/.." and "/./" all resolve
  // to "/"), so both delete helpers must return false; the streamed string shows which input
  // failed.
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
  // The link points outside the folder being deleted, so the check below proves deletion removed
  // the link instead of following it into keep.
  fs::create_directory_symlink(root / "keep", root / "t/link");
  EXPECT_TRUE(DeleteFolder(W(root / "t")));
  EXPECT_TRUE(fs::exists(root / "keep/precious"));
}

TEST_F(FileOps, CopyMoveAndReplace) {
  Touch(root / "a.txt", "one");
  fs::create_directory(root / "dest");
  // Copying onto an existing folder places the file inside it under its own name.
  EXPECT_TRUE(ShellCopyFile(W(root / "a.txt"), W(root / "dest")));
  EXPECT_TRUE(fs::exists(root / "dest/a.txt"));
  Touch(root / "b.txt", "two");
  EXPECT_TRUE(CopyFileReplace(W(root / "b.txt"), W(root / "dest/a.txt")));
  // The replaced file is 3 bytes long, the length of "two".
  EXPECT_EQ(fs::file_size(root / "dest/a.txt"), 3u);
  EXPECT_TRUE(ShellMoveFile(W(root / "b.txt"), W(root / "c.txt")));
  EXPECT_FALSE(fs::exists(root / "b.txt"));
  EXPECT_TRUE(fs::exists(root / "c.txt"));
  fs::create_directories(root / "tree/x");
  Touch(root / "tree/x/y");
  // A folder source copies its whole tree under the new name.
  EXPECT_TRUE(ShellCopyFile(W(root / "tree"), W(root / "tree2")));
  EXPECT_TRUE(fs::exists(root / "tree2/x/y"));
  // A missing source makes both copy and move return false.
  EXPECT_FALSE(ShellCopyFile(W(root / "none"), W(root / "z")));
  EXPECT_FALSE(ShellMoveFile(W(root / "none"), W(root / "z")));
}

TEST_F(FileOps, CollectFilesWalksFilesButNotLinkedFolders) {
  fs::create_directories(root / "w/sub/deeper");
  Touch(root / "w/one");
  Touch(root / "w/.hidden");
  Touch(root / "w/sub/two");
  Touch(root / "w/sub/deeper/three");
  // The loop link points back to w, so following it would repeat the tree; the expected list has
  // no path through sub/loop, yet the file link and the dot file are both listed.
  fs::create_directory_symlink(root / "w", root / "w/sub/loop");
  fs::create_symlink(root / "w/one", root / "w/filelink");
  std::vector<std::wstring> files;
  // The trailing slash on the folder must not produce doubled slashes in the listed paths.
  CollectFiles((W(root / "w") + L"/").c_str(), files);
  std::sort(files.begin(), files.end());
  const std::vector<std::wstring> expected = {W(root / "w/.hidden"), W(root / "w/filelink"), W(root / "w/one"),
                                              W(root / "w/sub/deeper/three"), W(root / "w/sub/two")};
  EXPECT_EQ(files, expected);
  files.clear();
  // A file path yields just that path.
  CollectFiles(W(root / "w/one").c_str(), files);
  EXPECT_EQ(files, std::vector<std::wstring>{W(root / "w/one")});
  // Null and missing paths add nothing, so only the one entry from the previous call remains.
  CollectFiles(nullptr, files);
  CollectFiles(W(root / "missing").c_str(), files);
  EXPECT_EQ(files.size(), 1u);
}

TEST_F(FileOps, DeleteMagickTempFilesOnlyTouchesItsOwn) {
  Touch(root / "magick-123");
  Touch(root / "magick-abc");
  Touch(root / "my-magick-1");
  fs::create_directory(root / "magick-folder");
  // Only regular files whose names begin with "magick-" go; "my-magick-1" has the text elsewhere
  // in its name, and the folder with the prefix is left.
  DeleteMagickTempFiles(W(root) + L"/");
  EXPECT_FALSE(fs::exists(root / "magick-123"));
  EXPECT_FALSE(fs::exists(root / "magick-abc"));
  EXPECT_TRUE(fs::exists(root / "my-magick-1"));
  EXPECT_TRUE(fs::exists(root / "magick-folder"));
}

TEST_F(FileOps, SizesAndFreeSpace) {
  Touch(root / "f", std::string(1536, 'x'));
  EXPECT_EQ(GetFileSizeByPath(W(root / "f")), 1536u);
  // A missing file and a folder both report size 0.
  EXPECT_EQ(GetFileSizeByPath(W(root / "missing")), 0u);
  EXPECT_EQ(GetFileSizeByPath(W(root)), 0u);
  EXPECT_GT(GetDiskFreeBytes(W(root)), 0u);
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
  // 1536 / 1024 = 1.5, shown with one decimal; the 2048 below gives exactly 2 and drops the
  // decimal.
  EXPECT_EQ(info.GetSizeText(), L"1.5KB");
  EXPECT_GE(info.GetWriteTime().wYear, 2020);
  EXPECT_EQ(info.GetFolder(), W(root));
  // Setting path directly changes what GetTitle returns without another Load.
  info.path = L"/x/archive.tar.gz";
  // Only the last extension is dropped: "archive.tar.gz" loses ".gz" and keeps ".tar".
  EXPECT_EQ(info.GetTitle(), L"archive.tar");
  info.size = 2048;
  EXPECT_EQ(info.GetSizeText(), L"2KB");
  CFileInfo missing;
  // Load returns false for a file that does not exist.
  EXPECT_FALSE(missing.Load(W(root / "missing")));
}

}  // namespace
