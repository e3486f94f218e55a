#include "app/archive/CompressedStream.h"

#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/archive/ArchiveDiskSpace.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"

using namespace tw::archive;

namespace {

namespace fs = std::filesystem;
namespace sz = tw::sevenzip;
using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

bool IsEmptyFolder(const TempFolder& folder) { return fs::is_empty(folder.Path()); }

// A stage whose disk is always below the reserve: anything that would be
// written there ends in DiskFull. Opened formats are recorded.
struct FullDiskStage {
  std::vector<std::wstring> opened;
  StreamStage Stage() {
    return {[this](const std::wstring& path, const sz::InFormat& format) {
              opened.push_back(path);
              return std::make_unique<sz::ArchiveReader>(path, format);
            },
            [] { return true; }, [](const std::wstring&) { return kStageReserve - 1; }};
  }
};

// A stage with room enough on its disk.
StreamStage RoomyStage() {
  return {[](const std::wstring& path, const sz::InFormat& format) {
            return std::make_unique<sz::ArchiveReader>(path, format);
          },
          [] { return true; }, [](const std::wstring&) { return kStageReserve * 4; }};
}

std::vector<std::wstring> Paths(const std::vector<sz::ArchiveItem>& items) {
  std::vector<std::wstring> paths;
  for (const sz::ArchiveItem& item : items) paths.push_back(item.path);
  return paths;
}

// The preview of a compressed tar needs no room for the tar: it is listed
// as the stream is unpacked in memory, while the disk has less than the
// reserve, and nothing is written to the work folder.
TEST(ListStreamContents, ACompressedTarIsListedWithoutStaging) {
  const std::vector<std::wstring> expected = Paths(sz::ArchiveReader(FixtureW("x.tar"), sz::Formats::Tar).Items());
  const struct {
    const char* fixture;
    const sz::InFormat* format;
  } cases[] = {{"x.tar.bz2", &sz::Formats::BZip2}, {"x.tar.gz", &sz::Formats::GZip}, {"x.txz", &sz::Formats::Xz}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder work;
    FullDiskStage disk;
    StreamListing listing = ListStreamContents(FixtureW(c.fixture), *c.format, work.PathW(), disk.Stage());
    EXPECT_EQ(listing.reader, nullptr);
    EXPECT_EQ(Paths(listing.tarItems), expected);
    EXPECT_TRUE(disk.opened.empty());
    EXPECT_TRUE(IsEmptyFolder(work));
  }
}

// Where the stream must be unpacked to be read (another container inside, or
// lzip, which the library cannot read), the reserve still stops it.
TEST(ListStreamContents, WhatMustBeStagedStillKeepsTheReserve) {
  const struct {
    const char* fixture;
    const sz::InFormat* format;
  } cases[] = {{"x.cpio.bz2", &sz::Formats::BZip2}, {"x.tar.lz", &sz::Formats::Lzip}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder work;
    FullDiskStage disk;
    try {
      ListStreamContents(FixtureW(c.fixture), *c.format, work.PathW(), disk.Stage());
      ADD_FAILURE() << "no error";
    } catch (const sz::ArchiveError& e) {
      EXPECT_EQ(e.Code(), sz::ErrorCode::DiskFull);
    }
    EXPECT_TRUE(IsEmptyFolder(work));
  }
}

// A stream named as a tar that holds none is the one file, read from the
// stream itself, as the extraction gives it.
TEST(ListStreamContents, ATarNameOverOtherDataListsTheOneFile) {
  TempFolder dir, work;
  const std::wstring stream = tw::Utf8ToWideLossy(dir / "x.tar.bz2");
  tw::testing::WriteFile(dir / "x.tar", ReadFile(Fixture("plain.txt")));
  sz::ArchiveCompressor(sz::Formats::BZip2).Compress({tw::Utf8ToWideLossy(dir / "x.tar")}, stream);
  FullDiskStage disk;
  StreamListing listing = ListStreamContents(stream, sz::Formats::BZip2, work.PathW(), disk.Stage());
  ASSERT_NE(listing.reader, nullptr);
  EXPECT_EQ(listing.reader->ItemsCount(), 1u);
  EXPECT_EQ(disk.opened, std::vector<std::wstring>{stream});
  EXPECT_TRUE(IsEmptyFolder(work));
}

// A stream named as a tar whose start is a tar header the tar reader refuses
// (its sum broken) is a damaged tar, in the preview as in the extraction;
// never the one raw file.
TEST(ListStreamContents, ATarWithABrokenFirstHeaderIsDamaged) {
  const StreamStage roomy = RoomyStage();
  const struct {
    const char* fixture;
    const sz::InFormat* format;
  } cases[] = {{"hdr-first.tar.gz", &sz::Formats::GZip}, {"hdr-first.tar.bz2", &sz::Formats::BZip2},
               {"hdr-first.tar.xz", &sz::Formats::Xz}, {"hdr-first.tar.zst", &sz::Formats::Zstd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder previewWork, extractWork;
    EXPECT_EQ(sz::ErrorCodeOf([&] { ListStreamContents(FixtureW(c.fixture), *c.format, previewWork.PathW(), roomy); }),
              sz::ErrorCode::OpenFailed);
    EXPECT_EQ(sz::ErrorCodeOf([&] { OpenStreamContents(FixtureW(c.fixture), *c.format, extractWork.PathW(), roomy); }),
              sz::ErrorCode::OpenFailed);
  }
}

// The preview names the items the extraction meets: what the listing gives
// equals what the staged stream opens as, item for item.
TEST(ListStreamContents, ListsWhatTheExtractionOpens) {
  TempFolder dir;
  tw::testing::WriteFile(dir / "empty.tar", "");
  tw::testing::WriteFile(dir / "text.tar", ReadFile(Fixture("plain.txt")));
  for (const char* name : {"empty.tar", "text.tar"})
    sz::ArchiveCompressor(sz::Formats::GZip)
        .Compress({tw::Utf8ToWideLossy(dir / name)}, tw::Utf8ToWideLossy(dir / (std::string(name) + ".gz")));
  const struct {
    std::wstring path;
    const sz::InFormat* format;
  } cases[] = {{FixtureW("x.tar.bz2"), &sz::Formats::BZip2}, {FixtureW("pkg.tbz2"), &sz::Formats::BZip2},
               {tw::Utf8ToWideLossy(dir / "empty.tar.gz"), &sz::Formats::GZip},
               {tw::Utf8ToWideLossy(dir / "text.tar.gz"), &sz::Formats::GZip}};
  const StreamStage roomy = RoomyStage();
  for (const auto& c : cases) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(c.path));
    TempFolder previewWork, extractWork;
    StreamListing listing = ListStreamContents(c.path, *c.format, previewWork.PathW(), roomy);
    const std::vector<sz::ArchiveItem>& listed = listing.reader ? listing.reader->Items() : listing.tarItems;
    std::unique_ptr<sz::ArchiveReader> opened = OpenStreamContents(c.path, *c.format, extractWork.PathW(), roomy);
    EXPECT_EQ(Paths(listed), Paths(opened->Items()));
    EXPECT_EQ(listed.size(), opened->Items().size());
  }
}

// A tar of a small file and 128 MiB of zeros, compressed by the outside
// program (zstd or lzip) to a few KB: a bomb for a disk of less room.
std::string MakeBomb(const TempFolder& dir, const std::string& extension) {
  tw::testing::WriteFile(dir / "hi.txt", "hi\n");
  tw::testing::WriteFile(dir / "zeros.bin", "");
  fs::resize_file(dir / "zeros.bin", std::uint64_t{128} << 20);
  const std::string tar = dir / "bomb.tar";
  EXPECT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-cf", tar, "-C", dir.Path(), "hi.txt", "zeros.bin"}));
  const std::string bomb = tar + "." + extension;
  if (extension == "zst")
    EXPECT_TRUE(twtest::RunProgram({"/usr/bin/zstd", "-q", tar, "-o", bomb}));
  else
    EXPECT_TRUE(twtest::RunProgram({"/usr/bin/lzip", "-0", "-k", tar}));
  fs::remove(tar);
  fs::remove(dir / "zeros.bin");
  return bomb;
}

const struct BombCase {
  const char* extension;
  const sz::InFormat* format;
} kBombs[] = {{"zst", &sz::Formats::Zstd}, {"lz", &sz::Formats::Lzip}};

std::uint64_t BytesBelow(const TempFolder& folder) {
  std::uint64_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder.Path()))
    if (e.is_regular_file()) bytes += e.file_size();
  return bytes;
}

// Every stream stops at the reserve, however seldom its decoder reports
// progress: the disk, shrinking by what is staged, never has less than the
// reserve less one look's worth, and nothing of the stage stays.
TEST(OpenStreamContents, EveryStreamStopsAtTheReserve) {
  for (const BombCase& c : kBombs) {
    SCOPED_TRACE(c.extension);
    TempFolder dir, work;
    const std::string bomb = MakeBomb(dir, c.extension);
    const std::uint64_t disk = kStageReserve + (std::uint64_t{8} << 20);
    std::uint64_t least = disk;
    FullDiskStage opener;  // its stage.open is never reached
    StreamStage stage = opener.Stage();
    stage.freeSpace = [&](const std::wstring&) {
      const std::uint64_t used = BytesBelow(work);
      least = std::min(least, used < disk ? disk - used : 0);
      return least;
    };
    try {
      OpenStreamContents(tw::Utf8ToWideLossy(bomb), *c.format, work.PathW(), stage);
      ADD_FAILURE() << "no error";
    } catch (const sz::ArchiveError& e) {
      EXPECT_EQ(e.Code(), sz::ErrorCode::DiskFull);
    }
    EXPECT_LT(least, kStageReserve);
    EXPECT_GE(least, kStageReserve - kStageLook);
    EXPECT_TRUE(IsEmptyFolder(work));
  }
}

// A small file system of its own (a tmpfs, where the suite may mount one):
// the stage stops at a look that finds less than the reserve, never by the
// disk filling up.
TEST(OpenStreamContents, ASmallDiskKeepsTheReserve) {
  TempFolder dir, mountPoint;
  const std::string size = "size=" + std::to_string((kStageReserve >> 20) + 16) + "m";
  if (mount("tmpfs", mountPoint.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint.Path()};
  for (const BombCase& c : kBombs) {
    SCOPED_TRACE(c.extension);
    const std::string bomb = MakeBomb(dir, c.extension);
    const std::string work = mountPoint / c.extension;
    fs::create_directory(work);
    std::uint64_t last = 0;
    FullDiskStage opener;  // its stage.open is never reached
    StreamStage stage = opener.Stage();
    stage.freeSpace = [&](const std::wstring& folder) { return last = AvailableBytesFor(folder); };
    try {
      OpenStreamContents(tw::Utf8ToWideLossy(bomb), *c.format, tw::Utf8ToWideLossy(work), stage);
      ADD_FAILURE() << "no error";
    } catch (const sz::ArchiveError& e) {
      EXPECT_EQ(e.Code(), sz::ErrorCode::DiskFull);
    }
    EXPECT_LT(last, kStageReserve) << "the disk filled up first";
    EXPECT_GE(last, kStageReserve - kStageLook);
    EXPECT_TRUE(fs::is_empty(work));
  }
}

}  // namespace
