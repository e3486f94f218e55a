#include "app/archive/FileBit7zHandle.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using tw::testing::FileExists;
using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

struct Report {
  int code;
  std::wstring message;
  std::wstring archive;
};

class FileBit7zHandleTest : public ::testing::Test {
 protected:
  FileBit7zHandleTest() {
    handle.SetErrorCallback([this](int code, const std::wstring& message, std::wstring archive) {
      errors.push_back({code, message, archive});
    });
    handle.SetProgressCallback([this](double ratio) {
      ratios.push_back(ratio);
      return true;
    });
  }
  std::wstring Out(const std::string& name = "out") const { return tw::Utf8ToWideLossy(work / name); }
  bool TempIsEmpty() const {
    return !fs::exists(folders.DataTemp()) || fs::is_empty(folders.DataTemp());
  }

  tw::testing::UserFolders folders;
  TempFolder work;
  FileBit7zHandle handle;
  std::vector<Report> errors;
  std::vector<double> ratios;
};

// Compression.

TEST_F(FileBit7zHandleTest, CompressEveryFormatIndex) {
  const struct {
    int index;
    const char* name;
    const char* source;
  } cases[] = {{Format7z, "o.7z", "src"},     {FormatZip, "o.zip", "src"},  {FormatBZip2, "p.bz2", "plain.txt"},
               {FormatXz, "p.xz", "plain.txt"}, {FormatWim, "o.wim", "src"}, {FormatTar, "o.tar", "src"},
               {FormatGZip, "p.gz", "plain.txt"}};
  for (const auto& c : cases) {
    handle.ResetOptions();
    handle.level = 9;
    handle.password = L"pw";  // only 7z and zip take it
    handle.Compress({FixtureW(c.source)}, Out(c.name), c.index);
    EXPECT_TRUE(FileExists(work / c.name)) << c.name;
  }
  EXPECT_TRUE(errors.empty());
  ASSERT_FALSE(ratios.empty());
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
  tw::sevenzip::ArchiveReader gz(Out("p.gz"), tw::sevenzip::Formats::GZip);
  gz.Test();  // no password was set on a single-stream format
}

TEST_F(FileBit7zHandleTest, UnknownFormatIndexDoesNothing) {
  handle.Compress({FixtureW("src")}, Out("o.x"), 7);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

TEST_F(FileBit7zHandleTest, CompressFailuresAreReportedOnceWithMinusOne) {
  handle.Compress({FixtureW("plain.txt"), FixtureW("src/a.txt")}, Out("o.gz"), FormatGZip);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_EQ(errors[0].archive, L"");
  errors.clear();
  handle.SetProgressCallback([](double) { return false; });
  handle.Compress({FixtureW("src")}, Out("o.7z"), Format7z);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_FALSE(FileExists(work / "o.7z"));
}

TEST_F(FileBit7zHandleTest, VolumesAndEncryptedNames) {
  handle.volumeSize = 30000;
  handle.password = L"pw";
  handle.encryptHeaders = true;
  handle.Compress({FixtureW("src")}, Out("v.7z"), Format7z);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(work / "v.7z.001"));
  EXPECT_THROW(tw::sevenzip::ArchiveReader(Out("v.7z.001"), tw::sevenzip::Formats::SevenZip), tw::sevenzip::ArchiveError);
}

// Extraction.

TEST_F(FileBit7zHandleTest, ExtractWholeArchiveWithPlainProgress) {
  std::uint64_t total = 0;
  handle.SetTotalCallback([&](std::uint64_t t) { total = t; });
  std::vector<std::wstring> files;
  handle.SetFileCallback([&](std::wstring name) { files.push_back(name); });
  handle.Extract(FixtureW("x.7z"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(total, 75014u);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
}

TEST_F(FileBit7zHandleTest, NoFormatIsMinusTwo) {
  handle.Extract(FixtureW("plain.txt"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -2);
  EXPECT_EQ(errors[0].message, L"没有支持的解压的格式");
  EXPECT_EQ(errors[0].archive, FixtureW("plain.txt"));
}

TEST_F(FileBit7zHandleTest, WholeExtractionDoesNotAskForItemPasswords) {
  int asked = 0;
  handle.SetPasswordCallback([&] {
    ++asked;
    return std::wstring(L"Secret123");
  });
  handle.Extract(FixtureW("enc.7z"), Out());
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, L"Password is not defined");
}

TEST_F(FileBit7zHandleTest, UnwritableOutputFolderIsReported) {
  tw::testing::WriteFile(work / "file", "x");
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("x.zip"), Out("file/out"), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::CannotCreateOutputFolder));
  EXPECT_EQ(errors[0].archive, FixtureW("x.zip"));
}

TEST_F(FileBit7zHandleTest, LaterVolumeExtractsFromTheFirst) {
  handle.Extract(FixtureW("vol.7z.003"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(work / "out/src/a.txt"));
}

TEST_F(FileBit7zHandleTest, MissingFirstVolumeIsTheKitsFailure) {
  fs::copy_file(Fixture("vol.7z.002"), work / "vol.7z.002");
  handle.Extract(tw::Utf8ToWideLossy(work / "vol.7z.002"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_GT(errors[0].code, 0);
  EXPECT_NE(errors[0].message.find(L"Could not open the archive:"), std::wstring::npos);
}

TEST_F(FileBit7zHandleTest, EmptyOutputFolderMeansTheDesktop) {
  handle.Extract(FixtureW("plain.txt.gz"), L"");
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(folders.Root() / "Desktop/plain.txt"));
}

TEST_F(FileBit7zHandleTest, Bzip2StreamsAreUnpackedTwiceThroughAPrivateFolder) {
  handle.Extract(FixtureW("x.tar.bz2"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
  EXPECT_FALSE(FileExists(work / "out/x.tar"));
  std::vector<std::wstring> files;
  handle.SetFileCallback([&](std::wstring name) { files.push_back(name); });
  handle.Extract(FixtureW("plain.txt.bz2"), Out("plain") + L"/");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "plain/plain.txt"), ReadFile(Fixture("plain.txt")));
  EXPECT_EQ(files, std::vector<std::wstring>{L"plain.txt"});
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(FileBit7zHandleTest, BrokenDiskImageFailsAndLeavesNoWorkFolder) {
  tw::testing::WriteFile(work / "x.dmg", std::string(4096, 'z'));
  handle.Extract(tw::Utf8ToWideLossy(work / "x.dmg"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_EQ(errors[0].message, L"解压失败");
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(FileBit7zHandleTest, DecisionsDriveTheThreePhases) {
  // tree.zip: a/b/c.txt, a/d.txt, x.txt, EncrytionInfo, dir/, dir/y.TXT
  std::map<std::wstring, int> decisions = {{L"a/b/c.txt", ExtractAlone}, {L"a/d.txt", OutputGroup},
                                           {L"x.txt", TempGroup},        {L"EncrytionInfo", Skip},
                                           {L"dir", Skip},               {L"dir/y.TXT", OutputGroup}};
  std::vector<std::wstring> asked;
  handle.SetItemCallback([&](ExtractItemData data) {
    asked.push_back(data.path);
    return decisions.at(data.path);
  });
  std::vector<bool> done;
  handle.SetItemsDoneCallback([&](bool group) {
    done.push_back(group);
    // The lone item is in the temporary folder when the job is told.
    if (!group) EXPECT_TRUE(FileExists(work / "temp/a/b/c.txt"));
  });
  handle.ExtractItems(FixtureW("tree.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
  EXPECT_TRUE(FileExists(work / "out/a/d.txt"));
  EXPECT_TRUE(FileExists(work / "out/dir/y.TXT"));
  EXPECT_TRUE(FileExists(work / "temp/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/EncrytionInfo"));
  EXPECT_FALSE(FileExists(work / "temp/EncrytionInfo"));
  EXPECT_FALSE(handle.phased);
  for (double r : ratios) EXPECT_TRUE(r >= 0.0 && r <= 1.0);
}

TEST_F(FileBit7zHandleTest, WithoutItemCallbackEverythingGoesOut) {
  bool told = false;
  handle.SetItemsDoneCallback([&](bool) { told = true; });
  handle.ExtractItems(FixtureW("x.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(told);
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
}

TEST_F(FileBit7zHandleTest, PasswordIsAskedOnceAndHandedOver) {
  int asked = 0;
  handle.SetPasswordCallback([&] {
    ++asked;
    return std::wstring(L"Secret123");
  });
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("enc.7z"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(handle.extractPassword, L"Secret123");
  EXPECT_EQ(ReadFile(work / "out/src/a.txt"), "hello archive\n");

  handle.ResetOptions();
  handle.ExtractItems(FixtureW("henc.7z"), Out("h"), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFile(work / "h/src/a.txt"), "hello archive\n");
}

TEST_F(FileBit7zHandleTest, RefusedPromptIsAskedOnceAndFails) {
  int asked = 0;
  handle.SetPasswordCallback([&] {
    ++asked;
    return std::wstring();
  });
  handle.SetItemCallback([](ExtractItemData) { return ExtractAlone; });
  handle.ExtractItems(FixtureW("enc.7z"), Out(), Out("temp"));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, L"Password is not defined");
  EXPECT_EQ(errors[0].archive, FixtureW("enc.7z"));
}

TEST_F(FileBit7zHandleTest, WrongPasswordIsAFailureAndIsForgotten) {
  handle.extractPassword = L"wrong";
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("enc.zip"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::ExtractWrongPassword));
  EXPECT_TRUE(handle.extractPassword.empty());
  EXPECT_FALSE(FileExists(work / "out/src/a.txt"));
}

TEST_F(FileBit7zHandleTest, CancelMidItemStopsAndRemovesThePartialFile) {
  handle.SetProgressCallback([](double) { return false; });
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("x.zip"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, L"Operation aborted");
  EXPECT_FALSE(FileExists(work / "out/src/sub/b.bin"));
  if (fs::exists(work / "out"))
    for (const auto& entry : fs::recursive_directory_iterator(work / "out"))
      EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(FileBit7zHandleTest, EmptyArchiveReportsCompleteProgress) {
  tw::testing::WriteFile(work / "empty.txt", "");
  handle.Compress({tw::Utf8ToWideLossy(work / "empty.txt")}, Out("e.zip"), FormatZip);
  ratios.clear();
  handle.ExtractItems(Out("e.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  for (double r : ratios) {
    EXPECT_FALSE(std::isnan(r));
    EXPECT_DOUBLE_EQ(r, 1.0);
  }
}

TEST_F(FileBit7zHandleTest, WriterUsesTheCleanedNamesTheJobSees) {
  fs::create_directories(work / "src/a:b");
  tw::testing::WriteFile(work / "src/CON.txt", "con");
  tw::testing::WriteFile(work / "src/a:b/x.txt", "x");
  handle.Compress({tw::Utf8ToWideLossy(work / "src")}, Out("names.zip"), FormatZip);
  std::vector<std::wstring> paths;
  handle.SetItemCallback([&](ExtractItemData data) {
    paths.push_back(data.path);
    return OutputGroup;
  });
  handle.ExtractItems(Out("names.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_NE(std::find(paths.begin(), paths.end(), L"src/_CON.txt"), paths.end());
  EXPECT_TRUE(FileExists(work / "out/src/_CON.txt"));
  EXPECT_TRUE(FileExists(work / "out/src/a_b/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/src/CON.txt"));
}

TEST_F(FileBit7zHandleTest, TooLittleFreeSpaceIsCheckedBeforeWriting) {
  const std::string small = work / "small";
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k") != 0) GTEST_SKIP() << "needs a tmpfs mount";
  handle.ExtractItems(FixtureW("x.7z"), tw::Utf8ToWideLossy(small), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
  EXPECT_TRUE(fs::is_empty(small));
  umount(small.c_str());
}

TEST_F(FileBit7zHandleTest, DelegatePassesThrough) {
  Bit7zDelegate delegate;
  delegate.handle = &handle;
  int failures = 0;
  delegate.SetErrorCallback([&](int, const std::wstring&, std::wstring) { ++failures; });
  delegate.ExtractItems(FixtureW("x.zip"), Out(), Out("temp"));
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(FileExists(work / "out/src/a.txt"));
}

}  // namespace
