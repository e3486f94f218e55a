#include "platform/sevenzip/SafeWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/support/TestFiles.h"

namespace tw::sevenzip {
namespace {

using tw::testing::FileExists;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

TEST(SafeWriterTest, NormalizePathDropsEverythingThatLeavesTheFolder) {
  // outside: what was dropped pointed out of the folder.
  const struct {
    const wchar_t* path;
    std::vector<std::string> pieces;
    bool outside;
  } cases[] = {
      {L"a/b.txt", {"a", "b.txt"}, false},
      {L"../evil.txt", {"evil.txt"}, true},
      {L"/etc/passwd", {"etc", "passwd"}, true},
      {L"a/../../b", {"a", "b"}, true},
      {L"a/../b", {"a", "b"}, true},
      {L"..\\..\\x", {"x"}, true},
      {L"\\x", {"x"}, true},
      {L"C:\\Windows\\x", {"Windows", "x"}, true},
      {L"a/C:/x", {"a", "C:", "x"}, false},
      {L"./a//./b/", {"a", "b"}, false},
      {L"..", {}, true},
      {L"", {}, false},
      {L"中文/名.txt", {"中文", "名.txt"}, false},
  };
  for (const auto& c : cases) {
    bool outside = !c.outside;
    EXPECT_EQ(SafeWriter::NormalizePath(c.path, &outside), c.pieces) << WideToUtf8Lossy(c.path);
    EXPECT_EQ(outside, c.outside) << WideToUtf8Lossy(c.path);
    EXPECT_EQ(SafeWriter::NormalizePath(c.path), c.pieces) << WideToUtf8Lossy(c.path);
  }
  EXPECT_EQ(SafeWriter::NormalizePath(std::wstring(L"a\0b", 3)), (std::vector<std::string>{"a", "b"}));
}

// Checks that nothing but regular files and folders exists below a folder.
void ExpectOnlyFilesAndFolders(const std::string& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto status = entry.symlink_status();
    EXPECT_TRUE(std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status)) << entry.path();
    if (std::filesystem::is_regular_file(status)) {
      struct stat st {};
      ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | S_IWOTH), 0u) << entry.path();
    }
  }
}

class EvilArchiveTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EvilArchiveTest, NothingLandsOutsideTheOutputFolder) {
  TempFolder work;
  const std::string out = work / "out";
  // A link in the output folder that leads outside must not be followed.
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((work / "outside").c_str(), 0755), 0);
  ASSERT_EQ(symlink((work / "outside").c_str(), (out + "/lnk").c_str()), 0);
  const bool tmpEvilBefore = FileExists("/tmp/evil2.txt");

  ArchiveReader reader(FixtureW(GetParam()), Formats::Auto);
  try {
    reader.Extract(Utf8ToWideLossy(out));
  } catch (const ArchiveError& e) {
    // The item behind the planted link fails; the others come out.
    EXPECT_EQ(e.Code(), ErrorCode::UnsafeItem);
  }
  EXPECT_EQ(ReadFile(out + "/good.txt"), "good");
  EXPECT_TRUE(std::filesystem::is_empty(work / "outside"));
  EXPECT_FALSE(FileExists(work / "evil1.txt"));
  EXPECT_FALSE(FileExists(work / "evil3.txt"));
  EXPECT_FALSE(FileExists(work / "evil4.txt"));
  EXPECT_EQ(FileExists("/tmp/evil2.txt"), tmpEvilBefore);
  EXPECT_FALSE(FileExists("/tmp/evil4.txt"));
  EXPECT_TRUE(FileExists(out + "/evil1.txt"));  // kept, but inside
  EXPECT_GT(reader.SkippedSpecialItems(), 0u);
  std::filesystem::remove(out + "/lnk");
  ExpectOnlyFilesAndFolders(out);
}

INSTANTIATE_TEST_SUITE_P(Attacks, EvilArchiveTest, ::testing::Values("evil.zip", "evil.tar"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

TEST(SafeWriterTest, ItemBeyondItsDeclaredSizeIsStoppedAndRemoved) {
  TempFolder out;
  SafeWriter writer(out.Path());
  auto file = writer.CreateFile({"d", "f.bin"}, 4, 0644, std::nullopt);
  file->Write("abcd", 4);
  EXPECT_THROW(file->Write("e", 1), ArchiveError);
  file.reset();
  EXPECT_TRUE(std::filesystem::is_empty(out / "d"));
}

TEST(SafeWriterTest, UncommittedFileLeavesNothingAndCommitReplacesAtomically) {
  TempFolder out;
  tw::testing::WriteFile(out / "f.txt", "old");
  SafeWriter writer(out.Path());
  {
    auto file = writer.CreateFile({"f.txt"}, std::nullopt, 0644, std::nullopt);
    file->Write("new", 3);
  }
  EXPECT_EQ(ReadFile(out / "f.txt"), "old");
  auto file = writer.CreateFile({"f.txt"}, std::nullopt, 04777, 1000000000);
  file->Write("new", 3);
  file->Commit();
  EXPECT_EQ(ReadFile(out / "f.txt"), "new");
  struct stat st {};
  ASSERT_EQ(stat((out / "f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0775u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
}

// A folder the writer already went through, swapped for a link between two
// items, must not lead the next item outside: at any depth of the chain,
// whether the kernel resolves the path or the writer walks it.
TEST(SafeWriterTest, FolderSwappedForALinkBetweenItemsIsNotFollowed) {
  const std::vector<std::string> swapped[] = {{"d"}, {"d", "e"}};
  for (const bool walk : {false, true}) {
    for (const auto& folder : swapped) {
      testing::ResolveByWalk(walk);
      SCOPED_TRACE(walk ? "walked piece by piece" : "resolved by the kernel");
      TempFolder work;
      const std::string out = work / "out";
      std::filesystem::create_directories(work / "outside");
      SafeWriter writer(out);
      auto first = writer.CreateFile({"d", "e", "a.txt"}, std::nullopt, 0644, std::nullopt);
      first->Write("a", 1);
      first->Commit();
      writer.MakeFolder({"d", "e", "sub"});
      std::string relative;
      for (const std::string& piece : folder) relative += "/" + piece;
      std::filesystem::rename(out + relative, work / "moved");
      ASSERT_EQ(symlink((work / "outside").c_str(), (out + relative).c_str()), 0);

      try {
        writer.CreateFile({"d", "e", "b.txt"}, std::nullopt, 0644, std::nullopt)->Commit();
        ADD_FAILURE() << "a file was made through the link at " << relative;
      } catch (const ArchiveError& e) {
        EXPECT_EQ(e.Code(), ErrorCode::UnsafeItem) << relative;
      }
      EXPECT_THROW(writer.MakeFolder({"d", "e", "sub", "deeper"}), ArchiveError) << relative;
      EXPECT_TRUE(std::filesystem::is_empty(work / "outside")) << relative;
      // Nor does the item follow the folder to where it was moved.
      EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(work / "moved"), {}),
                folder.size() == 1 ? 3 : 2)
          << relative;
      testing::ResolveByWalk(false);
    }
  }
}

// A new file gets its item's mode within 0775 whatever the process's umask,
// its time, and nothing when it is not committed; a link at its name is
// replaced, never written through.
TEST(SafeWriterTest, NewFilesGetTheirModeAndTimeAndReplaceALinkAtTheirName) {
  TempFolder work;
  const std::string out = work / "out";
  std::filesystem::create_directories(out);
  tw::testing::WriteFile(work / "target.txt", "outside");
  ASSERT_EQ(symlink((work / "target.txt").c_str(), (out + "/link.txt").c_str()), 0);
  const mode_t oldMask = umask(027);
  SafeWriter writer(out);
  const struct {
    const char* name;
    unsigned mode;
    unsigned expected;
  } cases[] = {{"plain.txt", 0644, 0644}, {"group.txt", 0664, 0664}, {"tool", 0755, 0755},
               {"setid", 06777, 0775},    {"link.txt", 0644, 0644}};
  for (const auto& c : cases) {
    auto file = writer.CreateFile({c.name}, 3, c.mode, 1000000000, 5);
    file->Write("new", 3);
    file->Commit();
  }
  {
    auto dropped = writer.CreateFile({"dropped.txt"}, std::nullopt, 0644, std::nullopt);
    dropped->Write("x", 1);
  }
  umask(oldMask);
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(lstat((out + "/" + c.name).c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << c.name;
    EXPECT_EQ(st.st_mtim.tv_nsec, 5) << c.name;
    EXPECT_EQ(ReadFile(out + "/" + c.name), "new") << c.name;
  }
  EXPECT_EQ(ReadFile(work / "target.txt"), "outside");
  EXPECT_FALSE(FileExists(out + "/dropped.txt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), std::size(cases));
}

TEST(SafeWriterTest, TheArchiveBeingReadIsNeverReplaced) {
  TempFolder work;
  std::filesystem::copy_file(tw::testing::Fixture("plain.txt.gz"), work / "plain.txt");
  const std::string before = ReadFile(work / "plain.txt");
  // plain.txt.gz holds "plain.txt": extracting beside itself under the
  // archive's own name must not overwrite the archive.
  ArchiveReader reader(Utf8ToWideLossy(work / "plain.txt"), Formats::GZip);
  EXPECT_THROW(reader.Extract(work.PathW()), ArchiveError);
  EXPECT_EQ(ReadFile(work / "plain.txt"), before);
}

TEST(SafeWriterTest, FullDiskFailsTheItemAndRemovesThePartialFile) {
  TempFolder work;
  const std::string out = work / "out";
  testing::FailWritesAfter(32768);
  ArchiveReader reader(FixtureW("x.7z"), Formats::SevenZip);
  ErrorCode code = ErrorCode::Aborted;
  bool thrown = false;
  try {
    reader.Extract(Utf8ToWideLossy(out));
  } catch (const ArchiveError& e) {
    thrown = true;
    code = e.Code();
  }
  testing::FailWritesAfter(std::nullopt);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(code, ErrorCode::DiskFull);
  EXPECT_FALSE(FileExists(out + "/src/sub/b.bin"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    EXPECT_FALSE(tw::IsPartFileName(entry.path().filename().string())) << entry.path();
}

// A file stands under its item's name only once it is whole: until then it
// is a hidden part file, and a killed run's part files go when the next
// writer first writes into their folder.
TEST(SafeWriterTest, AFileIsUnderItsNameOnlyWhenWhole) {
  TempFolder out;
  std::filesystem::create_directories(out / "sub");
  const std::string leftover = twtest::LeftPartName("old", "bin");
  ASSERT_TRUE(std::ofstream(std::filesystem::path(out / "sub") / leftover) << "half");
  {
    std::ofstream(out / "sub/kept.bin") << "user's";
  }

  SafeWriter writer(out.Path());
  auto file = writer.CreateFile({"sub", "new.bin"}, 8, 0644, std::nullopt);
  file->Write("half", 4);
  EXPECT_FALSE(std::filesystem::exists(out / "sub/new.bin"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out / "sub") / leftover));
  int parts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out / "sub"))
    parts += tw::IsPartFileName(entry.path().filename().string()) ? 1 : 0;
  EXPECT_EQ(parts, 1);
  file->Write("more", 4);
  file->Commit();
  EXPECT_EQ(ReadFile(out / "sub/new.bin"), "halfmore");
  EXPECT_EQ(ReadFile(out / "sub/kept.bin"), "user's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out / "sub"), {}), 2);

  // A name that was free when the file began and was taken since stays
  // with its new owner.
  auto late = writer.CreateFile({"sub", "late.bin"}, std::nullopt, 0644, std::nullopt);
  late->Write("ours", 4);
  {
    std::ofstream(out / "sub/late.bin") << "theirs";
  }
  EXPECT_THROW(late->Commit(), ArchiveError);
  EXPECT_EQ(ReadFile(out / "sub/late.bin"), "theirs");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out / "sub"), {}), 3);
}

// Folders keep their item's mode within 0755 plus the owner's rwx; a folder
// that was there before is left as it is.
TEST(SafeWriterTest, FolderModesAreKeptWithinLimits) {
  TempFolder out;
  std::filesystem::create_directories(out / "mine");
  ASSERT_EQ(chmod((out / "mine").c_str(), 0750), 0);
  SafeWriter writer(out.Path());
  writer.MakeFolder({"private"}, 0700);
  writer.MakeFolder({"shared", "deep"}, 04777);
  writer.MakeFolder({"shared"}, 0555);
  writer.MakeFolder({"mine"}, 0700);
  const auto mode = [&](const std::string& name) {
    struct stat st {};
    stat((out / name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("private"), 0700u);
  EXPECT_EQ(mode("shared/deep"), 0755u);
  EXPECT_EQ(mode("shared"), 0755u);
  EXPECT_EQ(mode("mine"), 0750u);
}

}  // namespace
}  // namespace tw::sevenzip
