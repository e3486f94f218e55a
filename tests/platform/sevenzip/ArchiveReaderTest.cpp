/*
 * Exercises ArchiveReader on prepared fixture archives and on archives written here. The
 * constructor opens a file with a given format, or with Formats::Auto to detect one. It can also
 * take a password, a password callback and a stop flag, and it throws an ArchiveError when opening
 * fails. Once open, Items and the count and size accessors describe the contents, while Extract
 * and Test take optional indices and OperationCallbacks. ErrorCodeOf reads the code of each
 * expected failure, across detection, item fields, damage, passwords, split volumes and stopping.
 */
#include "platform/sevenzip/ArchiveReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"
#include "tests/platform/sevenzip/ZipNameCases.h"

namespace tw::sevenzip {
namespace {

using tw::testing::FileExists;
using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

// One fixture, the format it must be detected as, and a file its extraction must produce, compared
// with the fixture source it was made from.
struct FixtureCase {
  const char* fixture;
  const InFormat* format;
  const char* extractedFile;  // a file the extraction must produce
  const char* sourceFile;     // its original among the fixture sources
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.fixture; }

class EveryFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(EveryFixtureTest, ListsWithDetectedFormatAndExtractsTheSourceBytes) {
  const FixtureCase& c = GetParam();
  // Opens once with Auto and again with the expected format, so both detection and a direct open
  // are checked on each fixture.
  ArchiveReader reader(FixtureW(c.fixture), Formats::Auto);
  EXPECT_EQ(reader.Format().Id(), c.format->Id()) << std::wstring(reader.Format().Name()).size();
  EXPECT_GT(reader.ItemsCount(), 0u);
  // Each item counts as either a file or a folder.
  EXPECT_EQ(reader.ItemsCount(), reader.FilesCount() + reader.FoldersCount());

  ArchiveReader byFormat(FixtureW(c.fixture), *c.format);
  TempFolder out;
  byFormat.Extract(out.PathW());
  // For a compressed tar the only item is the tar itself, so x.tar is compared whole; the wim,
  // iso, squashfs and ext images hold src's contents without the folder.
  const std::string extracted = out / c.extractedFile;
  ASSERT_TRUE(FileExists(extracted)) << extracted;
  EXPECT_EQ(ReadFile(extracted), ReadFile(Fixture(c.sourceFile)));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, EveryFixtureTest,
    ::testing::Values(FixtureCase{"x.zip", &Formats::Zip, "src/sub/b.bin", "src/sub/b.bin"},
                      FixtureCase{"x.7z", &Formats::SevenZip, "src/sub/b.bin", "src/sub/b.bin"},
                      FixtureCase{"x.tar", &Formats::Tar, "src/sub/deeper/c.txt", "src/sub/deeper/c.txt"},
                      FixtureCase{"x.tar.gz", &Formats::GZip, "x.tar", "x.tar"},
                      FixtureCase{"x.tar.bz2", &Formats::BZip2, "x.tar", "x.tar"},
                      FixtureCase{"x.tar.xz", &Formats::Xz, "x.tar", "x.tar"},
                      FixtureCase{"plain.txt.gz", &Formats::GZip, "plain.txt", "plain.txt"},
                      FixtureCase{"plain.txt.bz2", &Formats::BZip2, "plain.txt", "plain.txt"},
                      FixtureCase{"plain.txt.Z", &Formats::Z, "plain.txt", "plain.txt"},
                      FixtureCase{"plain.txt.lzma", &Formats::Lzma, "plain.txt", "plain.txt"},
                      FixtureCase{"x.cpio", &Formats::Cpio, "src/a.txt", "src/a.txt"},
                      FixtureCase{"x.arj", &Formats::Arj, "plain.txt", "plain.txt"},
                      FixtureCase{"x.cab", &Formats::Cab, "plain.txt", "plain.txt"},
                      FixtureCase{"x.wim", &Formats::Wim, "sub/b.bin", "src/sub/b.bin"},
                      FixtureCase{"x.iso", &Formats::Iso, "sub/b.bin", "src/sub/b.bin"},
                      FixtureCase{"x.squashfs", &Formats::SquashFS, "sub/b.bin", "src/sub/b.bin"},
                      FixtureCase{"x.ext", &Formats::Ext, "sub/deeper/c.txt", "src/sub/deeper/c.txt"},
                      FixtureCase{"x.fat", &Formats::Fat, "plain.txt", "plain.txt"},
                      FixtureCase{"vol.7z.001", &Formats::SevenZip, "src/sub/b.bin", "src/sub/b.bin"}),
    [](const auto& info) {
      // Non-alphanumeric characters become underscores because gtest test names take only letters,
      // digits and underscores, so vol.7z.001 becomes vol_7z_001.
      std::string name = info.param.fixture;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Damage the library meets in a tar's headers is kept with the items before
// it; a tar that only lacks its end-of-archive blocks, or holds a GNU sparse
// member, is whole.
TEST(ArchiveReaderTest, HeaderDamageIsKeptWithTheItemsBeforeIt) {
  ArchiveReader broken(FixtureW("hdr-broken.tar"), Formats::Tar);
  // The reader still opens, keeps the 10 items read before the damage and reports it through
  // Damage instead of throwing.
  EXPECT_EQ(broken.ItemsCount(), 10u);
  EXPECT_EQ(broken.Damage(), ErrorCode::ExtractHeadersError);
  for (const char* whole : {"x.tar", "oldlink.tar", "sparse.tar"}) {
    SCOPED_TRACE(whole);
    ArchiveReader reader(FixtureW(whole), Formats::Tar);
    EXPECT_GT(reader.ItemsCount(), 1u);
    // nullopt means that no damage was found.
    EXPECT_EQ(reader.Damage(), std::nullopt);
  }
}

// Times past the end of the clock's nanoseconds (2262) are read in seconds:
// the items carry them as stored and the extracted files take them, or the
// file system's latest time when it holds none so late.
TEST(ArchiveReaderTest, TimesPastTheClocksEndAreKept) {
  // Expected seconds are keyed by item path, so each item is checked against its own entry and an
  // unexpected path makes at throw.
  const std::map<std::wstring, std::int64_t> stored = {{L"y2300.txt", 10413792000}, {L"far.txt", 99999999999}};
  ArchiveReader reader(FixtureW("far-times.tar"), Formats::Tar);
  ASSERT_EQ(reader.ItemsCount(), stored.size());
  for (const ArchiveItem& item : reader.Items())
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(item.lastWriteTime.time_since_epoch()).count(),
              stored.at(item.path));
  TempFolder out;
  reader.Extract(out.PathW());
  struct stat st {};
  ASSERT_EQ(stat((out / "y2300.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 10413792000);
  ASSERT_EQ(stat((out / "far.txt").c_str(), &st), 0);
  // far.txt is only required to be no earlier than y2300.txt, since the file system may hold no
  // later time.
  EXPECT_GE(st.st_mtime, 10413792000);
}

// The fixtures whose sources are not among the plain fixture files.
TEST(ArchiveReaderTest, CraftedArchivesHoldTheirOwnBytes) {
  {
    // Each archive gets its own scope and TempFolder, so no extraction sees another's files.
    TempFolder out;
    ArchiveReader(FixtureW("stored.rar"), Formats::Rar).Extract(out.PathW());
    EXPECT_EQ(ReadFile(out / "inside.txt"), "stored rar data\n");
  }
  {
    TempFolder out;
    ArchiveReader(FixtureW("x.crx"), Formats::Zip).Extract(out.PathW());
    EXPECT_EQ(ReadFile(out / "manifest.json"), "{}");
  }
  {
    TempFolder out;
    // Opened with Auto, so detection has to find the zip inside the docx.
    ArchiveReader(FixtureW("doc.docx"), Formats::Auto).Extract(out.PathW());
    EXPECT_EQ(ReadFile(out / "word/document.xml"), "<w:document/>");
  }
}

TEST(ArchiveReaderTest, DiskImagesListTheirSingleDisk) {
  for (const char* name : {"x.qcow2", "x.vmdk", "x.vdi", "x.vhd", "x.vhdx"}) {
    ArchiveReader reader(FixtureW(name), Formats::Auto);
    EXPECT_EQ(reader.ItemsCount(), 1u) << name;
    // 1048576 bytes is 1 MiB.
    EXPECT_GE(reader.Size(), 1048576u) << name;
  }
}

TEST(ArchiveReaderTest, ItemsCarryNamePathSizesAndCrc) {
  ArchiveReader reader(FixtureW("x.zip"), Formats::Zip);
  bool found = false;
  for (const ArchiveItem& item : reader.Items()) {
    // Only the b.bin entry is checked; found catches the case where no path matches.
    if (item.path != L"src/sub/b.bin") continue;
    found = true;
    EXPECT_EQ(item.name, L"b.bin");
    // The extension is stored without its dot.
    EXPECT_EQ(item.extension, L"bin");
    EXPECT_FALSE(item.isDir);
    EXPECT_EQ(item.size, 70000u);
    EXPECT_GT(item.packSize, 0u);
    EXPECT_NE(item.crc, 0u);
    EXPECT_FALSE(item.encrypted);
  }
  EXPECT_TRUE(found);
  // Size is the total unpacked size of all items, 75014 here; the four folders are src, sub,
  // deeper and empty.
  EXPECT_EQ(reader.Size(), 75014u);
  EXPECT_EQ(reader.FoldersCount(), 4u);
}

TEST(ArchiveReaderTest, SingleStreamWithoutStoredNameTakesTheArchiveName) {
  ArchiveReader reader(FixtureW("plain.txt.bz2"), Formats::BZip2);
  ASSERT_EQ(reader.ItemsCount(), 1u);
  // An empty path marks a stream with no stored name; extraction then names the file after the
  // archive, as the plain.txt.bz2 fixture case shows.
  EXPECT_TRUE(reader.Items()[0].path.empty());
}

// This process never sets a locale: the library meets the C locale.
TEST(ArchiveReaderTest, ZipNamesOfEveryKindComeOutAsWritten) { ExpectZipNamesComeOutAsWritten(); }

// The program's own zips keep Latin, Cyrillic and Chinese names.
TEST(ArchiveReaderTest, OwnZipNamesRoundTrip) {
  TempFolder work;
  const std::vector<std::string> names = {"Größe.txt", "Müller.txt", "Привет.txt", "中文.txt"};
  std::vector<std::wstring> sources;
  for (const std::string& name : names) {
    // Each file holds its own name as content, so a name that comes back attached to another file
    // shows up as a mismatch.
    tw::testing::WriteFile(work / name, name);
    sources.push_back(Utf8ToWideLossy(work / name));
  }
  ArchiveCompressor(Formats::Zip).Compress(sources, Utf8ToWideLossy(work / "own.zip"));
  ArchiveReader(Utf8ToWideLossy(work / "own.zip"), Formats::Zip).Extract(Utf8ToWideLossy(work / "out"));
  for (const std::string& name : names) EXPECT_EQ(ReadFile(work / ("out/" + name)), name);
}

TEST(ArchiveReaderTest, ChosenIndicesOnly) {
  ArchiveReader reader(FixtureW("x.7z"), Formats::SevenZip);
  // The index comes from the item itself, not from its position in the listing.
  std::uint32_t index = 0;
  for (const ArchiveItem& item : reader.Items())
    if (item.path == L"src/a.txt") index = item.index;
  TempFolder out;
  reader.Extract(out.PathW(), {index});
  EXPECT_EQ(ReadFile(out / "src/a.txt"), "hello archive\n");
  EXPECT_FALSE(FileExists(out / "src/sub/b.bin"));
  // An index beyond the archive's items throws IndexOutOfRange.
  EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(out.PathW(), {999}); }), ErrorCode::IndexOutOfRange);
}

TEST(ArchiveReaderTest, TestPassesOnGoodArchive) {
  ArchiveReader reader(FixtureW("x.7z"), Formats::SevenZip);
  std::uint64_t total = 0, last = 0;
  OperationCallbacks callbacks;
  // total receives the size of the work and progress the bytes done so far; the last report must
  // reach the total, 75014, the same unpacked size as x.zip's sources.
  callbacks.total = [&](std::uint64_t t) { total = t; };
  callbacks.progress = [&](std::uint64_t d) {
    last = d;
    return true;
  };
  reader.Test(callbacks);
  EXPECT_EQ(total, 75014u);
  EXPECT_EQ(last, total);
}

TEST(ArchiveReaderTest, DamagedDataIsAFailureAndLeavesNoPartialFile) {
  TempFolder work;
  std::string bytes = ReadFile(Fixture("x.7z"));
  // Flipping bytes 100 through 1999 with 0x5A leaves the first 100 bytes as they were, and the
  // reader still opens the file on the next line.
  for (std::size_t i = 100; i < 2000; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  tw::testing::WriteFile(work / "bad.7z", bytes);
  ArchiveReader reader(Utf8ToWideLossy(work / "bad.7z"), Formats::SevenZip);
  EXPECT_EQ(ErrorCodeOf([&] { reader.Test(); }), ErrorCode::TestDataError);  // checksum errors included
  EXPECT_EQ(std::string(ErrorMessage(ErrorCode::TestDataError)), "Failed to test the archive: Data error.");
  const std::string out = work / "out";
  // The exact code is not pinned, only that it is a real failure and not a stop.
  EXPECT_NE(ErrorCodeOf([&] { reader.Extract(Utf8ToWideLossy(out)); }), ErrorCode::Aborted);
  // Every file left is whole: the one of the intact archive.
  const std::string intact = work / "intact";
  ArchiveReader(FixtureW("x.7z"), Formats::SevenZip).Extract(Utf8ToWideLossy(intact));
  // No part file may remain, and each regular file left must equal its counterpart extracted from
  // the untouched archive.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
    EXPECT_FALSE(tw::IsPartFileName(entry.path().filename().string())) << entry.path();
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadFile(entry.path().string()),
                ReadFile((std::filesystem::path(intact) / std::filesystem::relative(entry.path(), out)).string()))
          << entry.path();
    }
  }
}

TEST(ArchiveReaderTest, NameTheFileSystemRefusesFailsOnlyThatItem) {
  ArchiveReader reader(FixtureW("long.zip"), Formats::Zip);
  TempFolder out;
  // The failure is reported, yet good.txt has still been written.
  EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(out.PathW()); }), ErrorCode::CannotCreateItem);
  EXPECT_EQ(ReadFile(out / "good.txt"), "good");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Path()))
    EXPECT_FALSE(tw::IsPartFileName(entry.path().filename().string())) << entry.path();
}

TEST(ArchiveReaderTest, NotAnArchiveFailsToOpen) {
  // A plain text file gives OpenFailed both under a forced format and under detection, while a
  // path that does not exist gives CannotOpenFile.
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("plain.txt"), Formats::Zip); }), ErrorCode::OpenFailed);
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("plain.txt"), Formats::Auto); }), ErrorCode::OpenFailed);
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("missing.zip"), Formats::Zip); }), ErrorCode::CannotOpenFile);
}

// Passwords.

TEST(ArchiveReaderTest, EncryptedDataNeedsTheRightPassword) {
  {
    ArchiveReader reader(FixtureW("enc.7z"), Formats::SevenZip);
    TempFolder out;
    // The names are readable, so the reader opens without a password and only extraction fails.
    EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(out.PathW()); }), ErrorCode::PasswordNotDefined);
    EXPECT_EQ(std::string(ErrorMessage(ErrorCode::PasswordNotDefined)), "Password is not defined");
  }
  for (const char* name : {"enc.7z", "enc.zip"}) {
    ArchiveReader reader(FixtureW(name), Formats::Auto, L"wrong");
    TempFolder out;
    // A wrong password leaves no extracted file and gives distinct codes for Extract and Test.
    EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(out.PathW()); }), ErrorCode::ExtractWrongPassword) << name;
    EXPECT_FALSE(FileExists(out / "src/a.txt")) << name;
    EXPECT_EQ(ErrorCodeOf([&] { reader.Test(); }), ErrorCode::TestWrongPassword) << name;
  }
  for (const char* name : {"enc.7z", "enc.zip"}) {
    ArchiveReader reader(FixtureW(name), Formats::Auto, L"Secret123");
    TempFolder out;
    reader.Extract(out.PathW());
    EXPECT_EQ(ReadFile(out / "src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin"))) << name;
  }
}

TEST(ArchiveReaderTest, EncryptedNamesNeedThePasswordToOpen) {
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("henc.7z"), Formats::SevenZip); }), ErrorCode::PasswordNotDefined);
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("henc.7z"), Formats::SevenZip, L"wrong"); }),
            ErrorCode::OpenWrongPassword);
  EXPECT_EQ(std::string(ErrorMessage(ErrorCode::OpenWrongPassword)), "Could not open the archive: Wrong password?");
  int asked = 0;
  // The callback is used because the given password is empty; it is asked once while opening and
  // its answer is kept, so the later extraction asks nothing more.
  ArchiveReader reader(FixtureW("henc.7z"), Formats::SevenZip, L"", [&] {
    ++asked;
    return std::wstring(L"Secret123");
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(reader.ItemsCount(), 7u);
  EXPECT_EQ(reader.Password(), L"Secret123");
  TempFolder out;
  reader.Extract(out.PathW());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(out / "src/a.txt"), "hello archive\n");
}

TEST(ArchiveReaderTest, PasswordCallbackOfTheOperationIsAskedOnce) {
  ArchiveReader reader(FixtureW("enc.7z"), Formats::SevenZip);
  int asked = 0;
  OperationCallbacks callbacks;
  callbacks.password = [&] {
    ++asked;
    return std::wstring(L"Secret123");
  };
  TempFolder out;
  // Empty braces extract every item; the hook is asked only once for the whole extraction,
  // although the archive holds several files.
  reader.Extract(out.PathW(), {}, callbacks);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(out / "src/a.txt"), "hello archive\n");
}

// Volumes.

TEST(ArchiveReaderTest, MissingVolumeIsAFailure) {
  TempFolder work;
  // Only the first and third volumes are copied, so the second is missing.
  for (const char* name : {"vol.7z.001", "vol.7z.003"})
    std::filesystem::copy_file(Fixture(name), work / name);
  const std::wstring first = Utf8ToWideLossy(work / "vol.7z.001");
  // Opening and extracting share one lambda, so the failure may come from either step.
  EXPECT_EQ(ErrorCodeOf([&] {
              ArchiveReader reader(first, Formats::SevenZip);
              reader.Extract(Utf8ToWideLossy(work / "out"));
            }),
            ErrorCode::OpenFailed);
  // A middle volume cannot be opened on its own.
  EXPECT_EQ(ErrorCodeOf([] { ArchiveReader(FixtureW("vol.7z.002"), Formats::SevenZip); }), ErrorCode::OpenFailed);
}

TEST(ArchiveReaderTest, ProgressFalseAbandonsTheExtraction) {
  ArchiveReader reader(FixtureW("x.zip"), Formats::Zip);
  OperationCallbacks callbacks;
  // The extraction stops at its first progress report.
  callbacks.progress = [](std::uint64_t) { return false; };
  TempFolder out;
  EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(out.PathW(), {}, callbacks); }), ErrorCode::Aborted);
}

}  // namespace
}  // namespace tw::sevenzip

namespace tw::sevenzip {
namespace {

TEST(ArchiveReaderStop, AClearedFlagEndsTheOpeningForEveryFormatTried) {
  // The flag is a go signal: false stops the opening, and under Auto it stops every format the
  // reader tries as well.
  const std::atomic<bool> stopped{false};
  for (const InFormat* format : {&Formats::Zip, &Formats::Auto}) {
    EXPECT_EQ(ErrorCodeOf([&] { ArchiveReader(tw::testing::FixtureW("browse.zip"), *format, L"", {}, &stopped); }),
              ErrorCode::Aborted);
  }
  const std::atomic<bool> going{true};
  // A flag left true lets the opening finish and list all 10 items.
  EXPECT_EQ(ArchiveReader(tw::testing::FixtureW("browse.zip"), Formats::Zip, L"", {}, &going).ItemsCount(), 10u);
}

}  // namespace
}  // namespace tw::sevenzip
