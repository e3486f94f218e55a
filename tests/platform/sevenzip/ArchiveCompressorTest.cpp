/*
 * Round-trips data through ArchiveCompressor and ArchiveReader inside a temporary folder. Each
 * test sets the compressor's Options, compresses fixture sources or files it writes itself, then
 * lists or extracts the result and compares bytes, names, modes or times with the sources.
 * Failures arrive as thrown archive errors, which ErrorCodeOf turns into the ErrorCode being
 * checked. Several tests also require that a refused or stopped compression leaves no file behind.
 * OperationCallbacks carry the progress and per-file hooks, and a progress hook that returns false
 * stops the work.
 */
#include "platform/sevenzip/ArchiveCompressor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"

namespace tw::sevenzip {
namespace {

using tw::testing::FileExists;
using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

// One writable format and the source it is given, named by the archive file it produces.
struct WriteCase {
  const InFormat* format;
  const char* name;
  bool folder;  // the source tree, else the single plain file
};

// Lets gtest print a case by its archive name instead of its raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public ::testing::TestWithParam<WriteCase> {};

// Compressing a folder keeps the folder's own name as the top entry, so the extracted tree starts
// with src, and the empty folder must come back too.
TEST_P(RoundTripTest, WhatGoesInComesOut) {
  const WriteCase& c = GetParam();
  TempFolder work;
  ArchiveCompressor compressor(*c.format);
  const std::wstring archive = Utf8ToWideLossy(work / c.name);
  compressor.Compress({FixtureW(c.folder ? "src" : "plain.txt")}, archive);
  ArchiveReader reader(archive, *c.format);
  reader.Extract(Utf8ToWideLossy(work / "out"));
  if (c.folder) {
    EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
    EXPECT_EQ(ReadFile(work / "out/src/sub/deeper/c.txt"), ReadFile(Fixture("src/sub/deeper/c.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(work / "out/src/empty"));
  } else {
    EXPECT_EQ(ReadFile(work / "out/plain.txt"), ReadFile(Fixture("plain.txt")));
  }
}

// Folder sources go to the formats that store several entries and the single file to the
// single-stream ones; the test name copies each character of the format's wide Name into a narrow
// string.
INSTANTIATE_TEST_SUITE_P(WriteFormats, RoundTripTest,
                         ::testing::Values(WriteCase{&Formats::SevenZip, "o.7z", true},
                                           WriteCase{&Formats::Zip, "o.zip", true},
                                           WriteCase{&Formats::Tar, "o.tar", true},
                                           WriteCase{&Formats::Wim, "o.wim", true},
                                           WriteCase{&Formats::GZip, "plain.txt.gz", false},
                                           WriteCase{&Formats::BZip2, "plain.txt.bz2", false},
                                           WriteCase{&Formats::Xz, "plain.txt.xz", false}),
                         [](const auto& info) { return std::string(info.param.format->Name().begin(),
                                                                    info.param.format->Name().end()); });

// Names outside the Basic Multilingual Plane survive every format that keeps
// names, and two of them never fall together into one file.
TEST(ArchiveCompressorTest, NamesBeyondSixteenBitsRoundTrip) {
  TempFolder work;
  std::filesystem::create_directories(work / "src/\U0001D11E");
  tw::testing::WriteFile(work / "src/\U0001F600.txt", "grin");
  tw::testing::WriteFile(work / "src/\U0001F601.txt", "beam");
  tw::testing::WriteFile(work / "src/\U0001D11E/\U00020BB7.txt", "rare");
  for (const InFormat* format : {&Formats::SevenZip, &Formats::Zip, &Formats::Tar, &Formats::Wim}) {
    // Each archive is named from the format's numeric Id, so the four archives do not collide in
    // one folder.
    const std::string name = "o." + std::to_string(format->Id());
    ArchiveCompressor(*format).Compress({Utf8ToWideLossy(work / "src")}, Utf8ToWideLossy(work / name));
    ArchiveReader reader(Utf8ToWideLossy(work / name), *format);
    bool listed = false;
    // Only the first emoji name is looked for in the listing; the byte checks below cover the
    // other names.
    for (const ArchiveItem& item : reader.Items()) listed = listed || item.name == L"\U0001F600.txt";
    EXPECT_TRUE(listed) << name;
    const std::string out = work / (name + "-out");
    reader.Extract(Utf8ToWideLossy(out));
    const std::string root = out + "/src";
    EXPECT_EQ(ReadFile(root + "/\U0001F600.txt"), "grin") << name;
    EXPECT_EQ(ReadFile(root + "/\U0001F601.txt"), "beam") << name;
    EXPECT_EQ(ReadFile(root + "/\U0001D11E/\U00020BB7.txt"), "rare") << name;
  }
  // A single stream comes out under its own name (gzip cannot store this
  // one, so the archive's name gives it).
  for (const auto& [format, extension] : {std::pair{&Formats::GZip, ".gz"}, std::pair{&Formats::BZip2, ".bz2"},
                                          std::pair{&Formats::Xz, ".xz"}}) {
    // The archive's own name carries the emoji, which is where the extracted file's name comes
    // from when the format stores none.
    const std::string archive = work / ("\U0001F600.txt" + std::string(extension));
    ArchiveCompressor(*format).Compress({Utf8ToWideLossy(work / "src/\U0001F600.txt")}, Utf8ToWideLossy(archive));
    const std::string out = work / ("single" + std::string(extension));
    ArchiveReader(Utf8ToWideLossy(archive), *format).Extract(Utf8ToWideLossy(out));
    EXPECT_EQ(ReadFile(out + "/\U0001F600.txt"), "grin") << extension;
  }
}

// A link to a file stores the file: its content and its mode.
TEST(ArchiveCompressorTest, LinkToFileStoresTheTargetsMode) {
  TempFolder work;
  std::filesystem::create_directories(work / "src");
  tw::testing::WriteFile(work / "target.txt", "target");
  // Finding mode 0640 on the extracted copies shows that it came from the target file and not from
  // the link.
  ASSERT_EQ(chmod((work / "target.txt").c_str(), 0640), 0);
  std::filesystem::create_symlink(work / "target.txt", work / "src/link.txt");
  std::filesystem::create_symlink(work / "target.txt", work / "top.txt");
  for (const InFormat* format : {&Formats::SevenZip, &Formats::Zip, &Formats::Tar, &Formats::Wim}) {
    const std::string name = "l." + std::to_string(format->Id());
    ArchiveCompressor(*format).Compress({Utf8ToWideLossy(work / "src"), Utf8ToWideLossy(work / "top.txt")},
                                        Utf8ToWideLossy(work / name));
    const std::string out = work / (name + "-out");
    ArchiveReader(Utf8ToWideLossy(work / name), *format).Extract(Utf8ToWideLossy(out));
    for (const std::string& file : {out + "/src/link.txt", out + "/top.txt"}) {
      // lstat does not follow links, so S_ISREG proves that a regular file was written rather than
      // a link.
      struct stat st {};
      ASSERT_EQ(lstat(file.c_str(), &st), 0) << file;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
      EXPECT_EQ(st.st_mode & 0777, 0640u) << file;
      EXPECT_EQ(ReadFile(file), "target");
    }
  }
}

TEST(ArchiveCompressorTest, SevenZipWithPasswordAndEncryptedNames) {
  TempFolder work;
  ArchiveCompressor compressor(Formats::SevenZip);
  compressor.Options().password = L"pw";
  compressor.Options().encryptHeaders = true;
  compressor.Options().solid = true;
  compressor.Options().level = 9;
  const std::wstring archive = Utf8ToWideLossy(work / "o.7z");
  compressor.Compress({FixtureW("src")}, archive);
  // With encrypted headers even opening needs a password: the constructor throws
  // PasswordNotDefined when there is none and OpenWrongPassword when it is wrong.
  EXPECT_EQ(ErrorCodeOf([&] { ArchiveReader(archive, Formats::SevenZip); }), ErrorCode::PasswordNotDefined);
  EXPECT_EQ(ErrorCodeOf([&] { ArchiveReader(archive, Formats::SevenZip, L"nope"); }), ErrorCode::OpenWrongPassword);
  ArchiveReader reader(archive, Formats::SevenZip, L"pw");
  reader.Extract(Utf8ToWideLossy(work / "out"));
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
}

TEST(ArchiveCompressorTest, ModificationTimesKeepTheirFractions) {
  TempFolder work;
  tw::testing::WriteFile(work / "t.txt", "t");
  // UTIME_OMIT leaves the access time alone; the modification time gets 1600000000 seconds and
  // 123456700 nanoseconds, a whole count of 100-nanosecond ticks.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 123456700}};
  ASSERT_EQ(utimensat(AT_FDCWD, (work / "t.txt").c_str(), times, 0), 0);
  ArchiveCompressor compressor(Formats::SevenZip);
  compressor.Compress({Utf8ToWideLossy(work / "t.txt")}, Utf8ToWideLossy(work / "t.7z"));
  ArchiveReader(Utf8ToWideLossy(work / "t.7z"), Formats::SevenZip).Extract(Utf8ToWideLossy(work / "out"));
  struct stat st {};
  ASSERT_EQ(stat((work / "out/t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
}

TEST(ArchiveCompressorTest, ZipPasswordKeepsNamesReadable) {
  TempFolder work;
  ArchiveCompressor compressor(Formats::Zip);
  compressor.Options().password = L"pw";
  compressor.Options().encryptHeaders = true;  // zip has no encrypted names
  const std::wstring archive = Utf8ToWideLossy(work / "o.zip");
  compressor.Compress({FixtureW("src")}, archive);
  // Without a password the listing still opens and shows all 7 entries of the src tree; only
  // extraction fails.
  ArchiveReader reader(archive, Formats::Zip);
  EXPECT_EQ(reader.ItemsCount(), 7u);
  EXPECT_EQ(ErrorCodeOf([&] { reader.Extract(Utf8ToWideLossy(work / "out")); }), ErrorCode::PasswordNotDefined);
  ArchiveReader(archive, Formats::Zip, L"pw").Extract(Utf8ToWideLossy(work / "ok"));
  EXPECT_EQ(ReadFile(work / "ok/src/a.txt"), "hello archive\n");
}

TEST(ArchiveCompressorTest, VolumesSplitAndJoin) {
  TempFolder work;
  ArchiveCompressor compressor(Formats::SevenZip);
  // Level 0 keeps the output about the size of the sources, which at 20000 bytes per volume makes
  // the four volumes checked below; v.7z itself is only the stem and is never written.
  compressor.Options().volumeSize = 20000;
  compressor.Options().level = 0;
  compressor.Compress({FixtureW("src")}, Utf8ToWideLossy(work / "v.7z"));
  EXPECT_FALSE(FileExists(work / "v.7z"));
  for (const char* volume : {"v.7z.001", "v.7z.002", "v.7z.003", "v.7z.004"})
    EXPECT_TRUE(FileExists(work / volume)) << volume;
  EXPECT_EQ(std::filesystem::file_size(work / "v.7z.001"), 20000u);
  // Opening the first volume is enough; the reader reaches the others through their numbers.
  ArchiveReader reader(Utf8ToWideLossy(work / "v.7z.001"), Formats::SevenZip);
  reader.Extract(Utf8ToWideLossy(work / "out"));
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
}

TEST(ArchiveCompressorTest, ExistingVolumeIsNeverOverwritten) {
  TempFolder work;
  tw::testing::WriteFile(work / "v.7z.001", "mine");
  ArchiveCompressor compressor(Formats::SevenZip);
  compressor.Options().volumeSize = 20000;
  // The existing .001 fails the whole compression: its content stays and no .002 is written.
  EXPECT_EQ(ErrorCodeOf([&] { compressor.Compress({FixtureW("src")}, Utf8ToWideLossy(work / "v.7z")); }),
            ErrorCode::VolumeExists);
  EXPECT_EQ(ReadFile(work / "v.7z.001"), "mine");
  EXPECT_FALSE(FileExists(work / "v.7z.002"));
}

TEST(ArchiveCompressorTest, SingleStreamFormatsRefuseSeveralInputs) {
  TempFolder work;
  for (const InFormat* format : {&Formats::GZip, &Formats::BZip2, &Formats::Xz}) {
    ArchiveCompressor compressor(*format);
    EXPECT_EQ(ErrorCodeOf([&] {
                compressor.Compress({FixtureW("plain.txt"), FixtureW("src/a.txt")}, Utf8ToWideLossy(work / "x"));
              }),
              ErrorCode::SeveralFilesNotAllowed);
    // A folder counts as several files for a single-stream format, even as the only source.
    EXPECT_EQ(ErrorCodeOf([&] { compressor.Compress({FixtureW("src")}, Utf8ToWideLossy(work / "x")); }),
              ErrorCode::SeveralFilesNotAllowed);
  }
  // Neither refusal may leave an output file named x.
  EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
}

TEST(ArchiveCompressorTest, StopFromProgressLeavesNoArchive) {
  TempFolder work;
  ArchiveCompressor compressor(Formats::SevenZip);
  compressor.Options().threads = 4;
  OperationCallbacks callbacks;
  // A hook that always returns false stops at the first progress report: the error is Aborted and
  // no partial archive remains.
  callbacks.progress = [](std::uint64_t) { return false; };
  EXPECT_EQ(ErrorCodeOf([&] { compressor.Compress({FixtureW("src")}, Utf8ToWideLossy(work / "o.7z"), callbacks); }),
            ErrorCode::Aborted);
  EXPECT_TRUE(std::filesystem::is_empty(work.Path()));
}

TEST(ArchiveCompressorTest, CallbacksOfMultithreadedCompressionNeverOverlap) {
  TempFolder work;
  std::string data;
  // A linear congruential sequence with a fixed seed fills 6 << 20 = 6291456 bytes with the
  // letters a to g, so every run compresses the same data.
  std::uint32_t x = 12345;
  for (int i = 0; i < 6 << 20; ++i) {
    x = x * 1103515245u + 12345u;
    data.push_back(static_cast<char>('a' + ((x >> 16) % 7)));
  }
  tw::testing::WriteFile(work / "big.txt", data);
  ArchiveCompressor compressor(Formats::SevenZip);
  compressor.Options().threads = 4;
  compressor.Options().level = 1;
  std::atomic<bool> inside{false};
  std::atomic<int> overlaps{0}, calls{0};
  OperationCallbacks callbacks;
  callbacks.progress = [&](std::uint64_t) {
    // exchange(true) returns the old flag, so finding it already set means another call is still
    // inside; the 200-microsecond sleep widens that window so overlaps would be caught.
    if (inside.exchange(true)) ++overlaps;
    ++calls;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    inside = false;
    return true;
  };
  compressor.Compress({Utf8ToWideLossy(work / "big.txt")}, Utf8ToWideLossy(work / "big.7z"), callbacks);
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  // Test throws if the archive written under these callbacks is damaged.
  ArchiveReader(Utf8ToWideLossy(work / "big.7z"), Formats::SevenZip).Test();
}

TEST(ArchiveCompressorTest, FolderContentsGoInWithoutTheFolder) {
  TempFolder work;
  ArchiveCompressor compressor(Formats::Zip);
  compressor.Options().level = 1;
  const std::wstring archive = Utf8ToWideLossy(work / "c.zip");
  std::vector<std::wstring> files;
  OperationCallbacks callbacks;
  // Called once per file added: src holds three files (a.txt, sub/b.bin and sub/deeper/c.txt)
  // besides its folders, hence three names.
  callbacks.file = [&](std::wstring name) { files.push_back(name); };
  compressor.CompressFolderContents(FixtureW("src"), archive, callbacks);
  ArchiveReader reader(archive, Formats::Zip);
  std::vector<std::wstring> paths;
  for (const ArchiveItem& item : reader.Items()) paths.push_back(item.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), L"sub/deeper/c.txt"), paths.end());
  // Paths start below src, and no entry names src itself.
  EXPECT_EQ(std::find(paths.begin(), paths.end(), L"src"), paths.end());
  EXPECT_EQ(files.size(), 3u);
}

TEST(ArchiveCompressorTest, ReadOnlyFormatsAndMissingSourcesAreRefused) {
  // A format that cannot be written is refused as soon as the compressor is built.
  EXPECT_EQ(ErrorCodeOf([] { ArchiveCompressor compressor(Formats::Rar); }), ErrorCode::UnsupportedFormat);
  TempFolder work;
  ArchiveCompressor compressor(Formats::Zip);
  EXPECT_EQ(ErrorCodeOf([&] { compressor.Compress({L"/nonexistent/x"}, Utf8ToWideLossy(work / "o.zip")); }),
            ErrorCode::CannotReadSource);
  // The missing source is found before any archive file is created.
  EXPECT_FALSE(FileExists(work / "o.zip"));
}

}  // namespace
}  // namespace tw::sevenzip
