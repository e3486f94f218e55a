#include "platform/sevenzip/SafeWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

namespace tw::sevenzip {
namespace {

using tw::testing::FileExists;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

TEST(SafeWriterTest, NormalizePathDropsEverythingThatLeavesTheFolder) {
  const struct {
    const wchar_t* path;
    std::vector<std::string> pieces;
  } cases[] = {
      {L"a/b.txt", {"a", "b.txt"}},
      {L"../evil.txt", {"evil.txt"}},
      {L"/etc/passwd", {"etc", "passwd"}},
      {L"a/../../b", {"a", "b"}},
      {L"..\\..\\x", {"x"}},
      {L"C:\\Windows\\x", {"Windows", "x"}},
      {L"a/C:/x", {"a", "C:", "x"}},
      {L"./a//./b/", {"a", "b"}},
      {L"..", {}},
      {L"", {}},
      {L"中文/名.txt", {"中文", "名.txt"}},
  };
  for (const auto& c : cases) {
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
    EXPECT_EQ(entry.path().filename().string().rfind(".tw-", 0), std::string::npos) << entry.path();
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
