/*
 * Tests drive FileBit7zHandle through Compress, Extract and ExtractItems and judge it by the files
 * it writes, the errors it reports through its error callback and the progress ratios it sends. A
 * fixture wires the error and progress callbacks into vectors that each test reads, and tests call
 * ResetOptions or clear errors between runs in one test so that options and reports do not carry
 * over. In item-by-item extraction the item callback places each item in the output group or the
 * temporary group, extracts it alone, or skips it, and the items-done callback is told when a
 * phase ends. Single-stream compressed files are staged in a private folder below the data temp
 * folder and their content is extracted from there; the free-space probe and the stage reserve
 * limit what may be written. The disk-space helpers are checked here too.
 */
#include "app/archive/FileBit7zHandle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/archive/ArchiveDiskSpace.h"
#include "app/core/files/FileOps.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/SafeWriter.h"
#include "platform/sevenzip/ArchiveError.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/platform/sevenzip/PaxTar.h"
#include "tests/support/TestFiles.h"

using namespace tw::archive;
using namespace tw::core;

namespace {

namespace fs = std::filesystem;
using tw::testing::FileExists;
using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

// One call of the error callback: its code, its message, and the archive path the handle passed,
// which is empty for the compression failures shown below.
struct Report {
  int code;
  std::wstring message;
  std::wstring archive;
};

// Each test gets a fresh handle, work folder and user folders. Errors and ratios pile up across
// every call within one test, so a test that runs the handle several times clears errors between
// runs.
class FileBit7zHandleTest : public ::testing::Test {
 protected:
  FileBit7zHandleTest() {
    // Every report is appended, so a test can count entries and show that a failure is reported
    // exactly once and not once per layer.
    handle.SetErrorCallback([this](int code, const std::wstring& message, std::wstring archive) {
      errors.push_back({code, message, archive});
    });
    // Records each ratio and always answers true so the operation goes on; tests that need a stop
    // install a callback answering false instead.
    handle.SetProgressCallback([this](double ratio) {
      ratios.push_back(ratio);
      return true;
    });
  }
  // Wide path below the work folder, "out" by default; tests compare these strings with what the
  // handle passes to its callbacks and probe.
  std::wstring Out(const std::string& name = "out") const { return tw::Utf8ToWideLossy(work / name); }
  // True when the data temp folder is missing or empty, which is how tests show that a stage
  // folder is removed after success and failure alike.
  bool TempIsEmpty() const {
    return !fs::exists(folders.DataTemp()) || fs::is_empty(folders.DataTemp());
  }

  // Supplies the DataTemp folder used for staging checks and the Root whose Desktop is checked
  // when no output folder is given.
  tw::testing::UserFolders folders;
  TempFolder work;
  FileBit7zHandle handle;
  std::vector<Report> errors;
  std::vector<double> ratios;
};

// Compression.

TEST_F(FileBit7zHandleTest, CompressEveryFormatIndex) {
  // Index, output name and source: the single-stream formats (bzip2, xz, gzip) get the one file
  // plain.txt, since they hold one stream, while the archive formats take the whole src folder.
  const struct {
    int index;
    const char* name;
    const char* source;
  } cases[] = {{Format7z, "o.7z", "src"},     {FormatZip, "o.zip", "src"},  {FormatBZip2, "p.bz2", "plain.txt"},
               {FormatXz, "p.xz", "plain.txt"}, {FormatWim, "o.wim", "src"}, {FormatTar, "o.tar", "src"},
               {FormatGZip, "p.gz", "plain.txt"}};
  for (const auto& c : cases) {
    // Reset first so one case's options cannot leak into the next, then the same level and
    // password are set for every case.
    handle.ResetOptions();
    handle.level = 9;
    handle.password = L"pw";  // only 7z and zip take it
    handle.Compress({FixtureW(c.source)}, Out(c.name), c.index);
    EXPECT_TRUE(FileExists(work / c.name)) << c.name;
  }
  EXPECT_TRUE(errors.empty());
  ASSERT_FALSE(ratios.empty());
  // The ratios span all seven compressions; the last report of the last one reaches exactly 1.0.
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
  tw::sevenzip::ArchiveReader gz(Out("p.gz"), tw::sevenzip::Formats::GZip);
  // Opening and testing the gzip file without a password succeeds, which shows the password set
  // above was not applied to a single-stream format.
  gz.Test();  // no password was set on a single-stream format
}

TEST_F(FileBit7zHandleTest, UnknownFormatIndexDoesNothing) {
  // Index 7 is none of the known formats: nothing is reported and nothing is written.
  handle.Compress({FixtureW("src")}, Out("o.x"), 7);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

TEST_F(FileBit7zHandleTest, CompressFailuresAreReportedOnceWithMinusOne) {
  // Two inputs into gzip, which holds one stream, fail; the report uses -1 and an empty archive
  // path.
  handle.Compress({FixtureW("plain.txt"), FixtureW("src/a.txt")}, Out("o.gz"), FormatGZip);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_EQ(errors[0].archive, L"");
  errors.clear();
  // A progress callback answering false aborts the compression, again as one -1 report, and no
  // archive is left behind.
  handle.SetProgressCallback([](double) { return false; });
  handle.Compress({FixtureW("src")}, Out("o.7z"), Format7z);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_FALSE(FileExists(work / "o.7z"));
}

TEST_F(FileBit7zHandleTest, VolumesAndEncryptedNames) {
  // A volume size of 30000 bytes splits the 7z into numbered parts starting with .001; encrypted
  // headers make even listing it without the password throw.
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
  // x.7z holds 14 + 70000 + 5000 bytes, so the total callback is told 75014, the sum of its
  // declared sizes.
  handle.SetTotalCallback([&](std::uint64_t t) { total = t; });
  std::vector<std::wstring> files;
  // The file callback is called once for each of the three files.
  handle.SetFileCallback([&](std::wstring name) { files.push_back(name); });
  handle.Extract(FixtureW("x.7z"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(total, 75014u);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_DOUBLE_EQ(ratios.back(), 1.0);
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
}

TEST_F(FileBit7zHandleTest, NoFormatIsMinusTwo) {
  // plain.txt is no archive of a supported format: one report with -2, a fixed message and the
  // archive's path.
  handle.Extract(FixtureW("plain.txt"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -2);
  EXPECT_EQ(errors[0].message, L"没有支持的解压的格式");
  EXPECT_EQ(errors[0].archive, FixtureW("plain.txt"));
}

// Extract never calls the password callback, so an encrypted archive fails with the kit's
// missing-password message.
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

// "file" is a regular file, so no folder can be made below it; the failure carries the
// CannotCreateOutputFolder code and the archive path.
TEST_F(FileBit7zHandleTest, UnwritableOutputFolderIsReported) {
  tw::testing::WriteFile(work / "file", "x");
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("x.zip"), Out("file/out"), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::CannotCreateOutputFolder));
  EXPECT_EQ(errors[0].archive, FixtureW("x.zip"));
}

// Given the third volume, extraction starts from the first and succeeds.
TEST_F(FileBit7zHandleTest, LaterVolumeExtractsFromTheFirst) {
  handle.Extract(FixtureW("vol.7z.003"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(work / "out/src/a.txt"));
}

// Only the second volume is present; the first is missing, so the kit's own failure with a
// positive code and its open message is passed on.
TEST_F(FileBit7zHandleTest, MissingFirstVolumeIsTheKitsFailure) {
  fs::copy_file(Fixture("vol.7z.002"), work / "vol.7z.002");
  handle.Extract(tw::Utf8ToWideLossy(work / "vol.7z.002"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_GT(errors[0].code, 0);
  EXPECT_NE(errors[0].message.find(L"Could not open the archive:"), std::wstring::npos);
}

TEST_F(FileBit7zHandleTest, LaterVolumesMissingEndWithTheVolumeErrorAndNoFile) {
  // Only the first volume: the data runs past its end.
  fs::copy_file(Fixture("vol.7z.001"), work / "vol.7z.001");
  // The same missing-volume case runs whole and item by item, each pass into its own folder.
  for (bool items : {false, true}) {
    SCOPED_TRACE(items);
    errors.clear();
    const std::wstring out = Out(items ? "items" : "whole");
    if (items) {
      fs::create_directories(work / "temp");
      handle.ExtractItems(tw::Utf8ToWideLossy(work / "vol.7z.001"), out, tw::Utf8ToWideLossy(work / "temp"));
    } else {
      handle.Extract(tw::Utf8ToWideLossy(work / "vol.7z.001"), out);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_GT(errors[0].code, 0);
    // The job shows this as "damaged or a volume is missing".
    EXPECT_NE(errors[0].message.find(L"Could not open the archive:"), std::wstring::npos);
    std::size_t files = 0;
    // Counts regular files left in the output; a missing folder counts as none.
    if (fs::exists(work / (items ? "items" : "whole"))) {
      for (const auto& entry : fs::recursive_directory_iterator(work / (items ? "items" : "whole"))) {
        files += entry.is_regular_file() ? 1 : 0;
      }
    }
    EXPECT_EQ(files, 0u) << "no partial file is left";
    // Reset between the passes so the second starts with default options.
    handle.ResetOptions();
  }
}

TEST_F(FileBit7zHandleTest, Bzip2StreamsAreUnpackedTwiceThroughAPrivateFolder) {
  // The bzip2 stream holding a tar gives the tree directly; no intermediate x.tar is left in the
  // output.
  handle.Extract(FixtureW("x.tar.bz2"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "out/src/sub/b.bin"), ReadFile(Fixture("src/sub/b.bin")));
  EXPECT_FALSE(FileExists(work / "out/x.tar"));
  std::vector<std::wstring> files;
  handle.SetFileCallback([&](std::wstring name) { files.push_back(name); });
  // A bzip2 stream of a plain file gives that one file, named by the stream's name without its
  // suffix; the output path here ends in a slash.
  handle.Extract(FixtureW("plain.txt.bz2"), Out("plain") + L"/");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "plain/plain.txt"), ReadFile(Fixture("plain.txt")));
  EXPECT_EQ(files, std::vector<std::wstring>{L"plain.txt"});
  EXPECT_TRUE(TempIsEmpty());
}

// Every single-stream compressor: a tar inside (by its name or by the tar
// mark of its start) comes out as its tree in one step, item by item as the
// job decides; any other stream is the one file it holds.
TEST_F(FileBit7zHandleTest, CompressedTarsComeOutAsTheirTreeInOneStep) {
  // The three files every tar fixture holds, compared byte for byte with the fixture tree.
  const std::string tree[] = {"src/a.txt", "src/sub/b.bin", "src/sub/deeper/c.txt"};
  // Each compressor is named by its long and its short tar suffix; pkg.tgz is a further fixture
  // whose tar holds the same tree.
  for (const char* name : {"x.tar.gz", "x.tgz", "x.tar.xz", "x.txz", "x.tar.zst", "x.tzst", "x.tar.lz", "x.tlz",
                           "x.tar.Z", "x.taz", "x.tar.bz2", "x.tbz2", "pkg.tgz"}) {
    for (bool items : {false, true}) {
      SCOPED_TRACE(std::string(name) + (items ? " item by item" : " whole"));
      TempFolder out;
      std::vector<std::wstring> asked;
      // Records every path the job is asked about and sends each to the output group.
      handle.SetItemCallback([&](ExtractItemData data) {
        asked.push_back(data.path);
        return OutputGroup;
      });
      if (items)
        handle.ExtractItems(FixtureW(name), out.PathW(), Out("temp"));
      else
        handle.Extract(FixtureW(name), out.PathW());
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
      errors.clear();
      for (const std::string& file : tree) EXPECT_EQ(ReadFile(out / file), ReadFile(Fixture(file))) << file;
      std::vector<std::string> top;
      for (const auto& e : fs::directory_iterator(out.Path())) top.push_back(e.path().filename().string());
      // Only "src" at the top: no staged tar or other intermediate file reached the output.
      EXPECT_EQ(top, std::vector<std::string>{"src"});
      if (items) {
        // Item by item, the job was asked about the items inside the tar, not only about the
        // stream itself.
        EXPECT_NE(std::find(asked.begin(), asked.end(), L"src/sub/b.bin"), asked.end());
      }
      EXPECT_TRUE(TempIsEmpty());
    }
  }
  // Streams holding no tar give the one file named by the stream's name without its suffix.
  for (const char* name : {"plain.txt.gz", "plain.txt.xz", "plain.txt.zst", "plain.txt.Z", "plain.txt.bz2"}) {
    SCOPED_TRACE(name);
    TempFolder out;
    handle.Extract(FixtureW(name), out.PathW());
    EXPECT_TRUE(errors.empty());
    errors.clear();
    EXPECT_EQ(ReadFile(out / "plain.txt"), ReadFile(Fixture("plain.txt")));
    EXPECT_TRUE(TempIsEmpty());
  }
}

// Cut short or damaged inside the compressed stream, or stopped while the
// stream is unpacked: a clear failure, nothing of the stage left behind.
TEST_F(FileBit7zHandleTest, DamagedOrStoppedCompressedTarsEndCleanly) {
  // Tars under each compressor plus a cpio, a tar behind an LZMA-family name, and a disk image.
  for (const char* name : {"x.tar.gz", "x.tar.xz", "x.tar.zst", "x.tar.lz", "x.tar.Z", "x.tar.bz2", "x.cpio.bz2",
                           "alone.tlz", "x.dmg"}) {
    const std::string bytes = ReadFile(Fixture(name));
    std::string flipped = bytes;
    // Inverts 64 bytes starting a third of the way in; for a 3000-byte file that is bytes 1000 to
    // 1063.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);
    // Each fixture is tried cut to its first half and with the flipped bytes, each in its own
    // folder.
    for (const auto& [kind, damaged] : {std::pair<const char*, std::string>{"truncated", bytes.substr(0, bytes.size() / 2)},
                                        {"flipped", flipped}}) {
      SCOPED_TRACE(std::string(name) + " " + kind);
      TempFolder dir;
      tw::testing::WriteFile(dir / name, damaged);
      handle.Extract(tw::Utf8ToWideLossy(dir / name), Out(std::string("bad-") + kind + name));
      // Only that some error is reported is required here; the stage must be gone either way.
      EXPECT_FALSE(errors.empty());
      errors.clear();
      EXPECT_TRUE(TempIsEmpty());
    }
    SCOPED_TRACE(std::string(name) + " stopped");
    // A progress callback answering false stops the undamaged fixture: exactly one Aborted report
    // and no b.bin in the output.
    handle.SetProgressCallback([](double) { return false; });
    handle.Extract(FixtureW(name), Out(std::string("stopped-") + name));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::Aborted));
    errors.clear();
    EXPECT_FALSE(FileExists(work / (std::string("stopped-") + name + "/src/sub/b.bin")));
    EXPECT_TRUE(TempIsEmpty());
    // Options and a true-answering progress callback are restored so the next fixture's damaged
    // runs are not stopped too.
    handle.ResetOptions();
    handle.SetProgressCallback([](double) { return true; });
  }
}

// A tar whose eleventh header is damaged: the ten files before it come out
// and the archive is reported damaged, read as it is or staged from a
// stream, whole or item by item. A flipped byte that a compress stream (no
// check of its own) passes on into a header is damage too.
TEST_F(FileBit7zHandleTest, HeaderDamageIsReportedAfterTheItemsBeforeIt) {
  // The same damaged tar read directly and staged from a gzip stream.
  for (const char* name : {"hdr-broken.tar", "hdr-broken.tar.gz"}) {
    for (bool items : {false, true}) {
      SCOPED_TRACE(std::string(name) + (items ? " item by item" : " whole"));
      TempFolder out;
      if (items) {
        handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
        handle.ExtractItems(FixtureW(name), out.PathW(), Out("temp"));
      } else {
        handle.Extract(FixtureW(name), out.PathW());
      }
      EXPECT_EQ(errors.size(), 1u);
      errors.clear();
      std::string f09;
      // f09.txt holds "09" 400 times, 800 bytes; it is the last file before the damaged header and
      // must come out whole.
      for (int i = 0; i < 400; ++i) f09 += "09";
      EXPECT_EQ(ReadFile(out / "f09.txt"), f09);
      // f11.txt lies past the damage and must not be written.
      EXPECT_FALSE(FileExists(out / "f11.txt"));
      EXPECT_TRUE(TempIsEmpty());
      handle.ResetOptions();
    }
  }
  TempFolder out;
  // flipped.tar.Z: one report, yet f00.txt before the damage is written.
  handle.Extract(FixtureW("flipped.tar.Z"), out.PathW());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(FileExists(out / "f00.txt"));
}

// Tars as GNU tar and older tools write them come out whole: a GNU sparse
// member with its holes, and a hard link whose header keeps its file's size
// at the very end of a tar without end-of-archive blocks.
TEST_F(FileBit7zHandleTest, SparseAndOldTarsComeOutWhole) {
  // The expected sparse file: 1 MiB of zero bytes with "data" at offset 600000.
  std::string sparse(1 << 20, '\0');
  sparse.replace(600000, 4, "data");
  for (const char* name : {"sparse.tar", "sparse.tar.gz", "sparse.tar.xz"}) {
    SCOPED_TRACE(name);
    TempFolder out;
    handle.Extract(FixtureW(name), out.PathW());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
    errors.clear();
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print two 1 MiB strings.
    EXPECT_TRUE(ReadFile(out / "s.bin") == sparse);
    EXPECT_EQ(ReadFile(out / "hi.txt"), "hi\n");
  }
  for (const char* name : {"oldlink.tar", "oldlink.tar.gz"}) {
    SCOPED_TRACE(name);
    TempFolder out;
    handle.Extract(FixtureW(name), out.PathW());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
    errors.clear();
    // Both the file and its hard link hold the same 321 bytes of 'r', so the link came out as a
    // copy.
    EXPECT_EQ(ReadFile(out / "old/readme"), std::string(321, 'r'));
    EXPECT_EQ(ReadFile(out / "old/README"), std::string(321, 'r'));
  }
}

// The inner tar lives in a folder of this operation alone: a file of the same
// name in the shared temporary folder is neither used nor touched.
TEST_F(FileBit7zHandleTest, Bzip2StageNeverTouchesTheSharedTemporaryFolder) {
  // A file named like the inner tar is planted in the shared temp folder beforehand.
  fs::create_directories(folders.DataTemp());
  tw::testing::WriteFile(folders.DataTemp() + "/pkg.tar", "another operation's file");
  handle.Extract(FixtureW("pkg.tbz2"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "out/src/a.txt"), "hello archive\n");
  // The planted file keeps its content and is the only entry left, so the stage used and then
  // removed a folder of its own.
  EXPECT_EQ(ReadFile(folders.DataTemp() + "/pkg.tar"), "another operation's file");
  EXPECT_EQ(std::distance(fs::directory_iterator(folders.DataTemp()), {}), 1);
}

TEST_F(FileBit7zHandleTest, BrokenDiskImageFailsAndLeavesNoWorkFolder) {
  // 4096 bytes of 'z' under a .dmg name: one -1 report with a fixed message and no stage left.
  tw::testing::WriteFile(work / "x.dmg", std::string(4096, 'z'));
  handle.Extract(tw::Utf8ToWideLossy(work / "x.dmg"), Out());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, -1);
  EXPECT_EQ(errors[0].message, L"解压失败");
  EXPECT_TRUE(TempIsEmpty());
}

// A disk image gives the files of its largest partition, item by item as
// the job decides, and leaves no work folder.
TEST_F(FileBit7zHandleTest, DiskImagesGiveTheirLargestPartitionsFiles) {
  // Whole extraction writes the partition's files straight into the output, without a partition
  // folder.
  handle.Extract(FixtureW("x.dmg"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "out/a.txt"), ReadFile(Fixture("dmg/a.txt")));
  EXPECT_EQ(ReadFile(work / "out/sub/b.txt"), ReadFile(Fixture("dmg/sub/b.txt")));
  std::vector<std::wstring> asked;
  // Skips a.txt; everything else, the folder "sub" included, goes to the output group.
  handle.SetItemCallback([&](ExtractItemData data) {
    asked.push_back(data.path);
    return data.path == L"a.txt" ? Skip : OutputGroup;
  });
  handle.ExtractItems(FixtureW("x.dmg"), Out("items"), Out("temp"));
  EXPECT_TRUE(errors.empty());
  // Sorted because the order of asks is not fixed by this test.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"a.txt", L"sub", L"sub/b.txt"}));
  EXPECT_FALSE(FileExists(work / "items/a.txt"));
  EXPECT_EQ(ReadFile(work / "items/sub/b.txt"), ReadFile(Fixture("dmg/sub/b.txt")));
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
  // Told false after the lone item and true after the group; the lone item must already be in the
  // temp folder when told.
  handle.SetItemsDoneCallback([&](bool group) {
    done.push_back(group);
    // The lone item is in the temporary folder when the job is told.
    if (!group) { EXPECT_TRUE(FileExists(work / "temp/a/b/c.txt")); }
  });
  handle.ExtractItems(FixtureW("tree.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(asked.size(), 6u);
  // The lone-item phase ends before the group phase.
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
  EXPECT_TRUE(FileExists(work / "out/a/d.txt"));
  EXPECT_TRUE(FileExists(work / "out/dir/y.TXT"));
  EXPECT_TRUE(FileExists(work / "temp/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/EncrytionInfo"));
  EXPECT_FALSE(FileExists(work / "temp/EncrytionInfo"));
  // phased is false again once the run ends.
  EXPECT_FALSE(handle.phased);
  // Across all phases every ratio stays within 0 and 1.
  for (double r : ratios) EXPECT_TRUE(r >= 0.0 && r <= 1.0);
}

TEST_F(FileBit7zHandleTest, WithoutItemCallbackEverythingGoesOut) {
  // Without an item callback every item goes to the output and the items-done callback is never
  // called.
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
  // The answer is kept in extractPassword for later use.
  EXPECT_EQ(handle.extractPassword, L"Secret123");
  EXPECT_EQ(ReadFile(work / "out/src/a.txt"), "hello archive\n");

  handle.ResetOptions();
  // After the reset, an archive with encrypted names asks again, so the stored password did not
  // carry over.
  handle.ExtractItems(FixtureW("henc.7z"), Out("h"), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFile(work / "h/src/a.txt"), "hello archive\n");
}

TEST_F(FileBit7zHandleTest, RefusedPromptIsAskedOnceAndFails) {
  int asked = 0;
  handle.SetPasswordCallback([&] {
    ++asked;
    // An empty answer is a refusal: asked once, then one missing-password report with the archive
    // path.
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
  // A preset wrong password gives the wrong-password code and is cleared, and no file is left.
  handle.extractPassword = L"wrong";
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(FixtureW("enc.zip"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::ExtractWrongPassword));
  EXPECT_TRUE(handle.extractPassword.empty());
  EXPECT_FALSE(FileExists(work / "out/src/a.txt"));
}

TEST_F(FileBit7zHandleTest, CancelMidItemStopsAndRemovesThePartialFile) {
  // 8 MiB of one byte, zipped, so extraction of the single item spans several progress reports.
  tw::testing::WriteFile(work / "big.bin", std::string(8 << 20, 'c'));
  handle.Compress({tw::Utf8ToWideLossy(work / "big.bin")}, Out("big.zip"), FormatZip);
  ASSERT_TRUE(errors.empty());
  // Stop only once part of the item is on disk (under whatever name).
  bool partial = false;
  // Answers false only once some non-empty regular file is in the output, so the stop lands
  // mid-item.
  handle.SetProgressCallback([&](double) {
    if (fs::exists(work / "out"))
      for (const auto& entry : fs::directory_iterator(work / "out"))
        partial = partial || (entry.is_regular_file() && entry.file_size() > 0);
    return !partial;
  });
  handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
  handle.ExtractItems(Out("big.zip"), Out(), Out("temp"));
  EXPECT_TRUE(partial);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, L"Operation aborted");
  // After the abort the output folder is empty: the partial file was removed.
  EXPECT_TRUE(fs::is_empty(work / "out"));
}

TEST_F(FileBit7zHandleTest, EmptyArchiveReportsCompleteProgress) {
  // An empty file gives an archive with nothing to unpack; with a total of zero a ratio could be
  // 0/0, so every ratio is checked to be exactly 1.0 and not NaN.
  tw::testing::WriteFile(work / "empty.txt", "");
  handle.Compress({tw::Utf8ToWideLossy(work / "empty.txt")}, Out("e.zip"), FormatZip);
  ratios.clear();
  handle.ExtractItems(Out("e.zip"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(work / "out/empty.txt"));
  ASSERT_FALSE(ratios.empty());
  for (double r : ratios) {
    EXPECT_FALSE(std::isnan(r));
    EXPECT_DOUBLE_EQ(r, 1.0);
  }
}

TEST_F(FileBit7zHandleTest, WriterUsesTheCleanedNamesTheJobSees) {
  // A colon in a folder name and the reserved name CON.txt are cleaned by the writer to "a_b" and
  // "_CON.txt".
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
  // The item callback is given the cleaned name, the same one the file is written under.
  EXPECT_NE(std::find(paths.begin(), paths.end(), L"src/_CON.txt"), paths.end());
  EXPECT_TRUE(FileExists(work / "out/src/_CON.txt"));
  EXPECT_TRUE(FileExists(work / "out/src/a_b/x.txt"));
  EXPECT_FALSE(FileExists(work / "out/src/CON.txt"));
}

TEST_F(FileBit7zHandleTest, TooLittleFreeSpaceIsCheckedBeforeWriting) {
  std::vector<std::wstring> asked;
  // Reports 32768 bytes free for any folder, less than x.7z's 75014 bytes.
  handle.freeSpaceProbe = [&](const std::wstring& folder) {
    asked.push_back(folder);
    return std::uint64_t{32768};
  };
  handle.ExtractItems(FixtureW("x.7z"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
  // Without an item callback everything goes to the output, so only the output folder is probed,
  // and nothing is written before the DiskFull report.
  EXPECT_EQ(asked, std::vector<std::wstring>{Out()});
  EXPECT_TRUE(!fs::exists(work / "out") || fs::is_empty(work / "out"));
}

// The check counts what goes to each folder: skipped items not at all, the
// temporary group against the temporary folder.
TEST_F(FileBit7zHandleTest, FreeSpaceCountsEachGroupAgainstItsFolder) {
  // a.txt (14 bytes) goes to temp, which has 100 free; b.bin (70000) goes to output, which has
  // exactly 70000; c.txt is skipped and not counted, so the check passes.
  std::map<std::wstring, std::uint64_t> free = {{Out(), 70000}, {Out("temp"), 100}};
  handle.freeSpaceProbe = [&](const std::wstring& folder) { return free.at(folder); };
  // x.7z: src/a.txt (14 bytes), src/sub/b.bin (70000), src/sub/deeper/c.txt (5000)
  handle.SetItemCallback([](ExtractItemData data) {
    if (data.path == L"src/a.txt") return TempGroup;
    return data.path == L"src/sub/deeper/c.txt" ? Skip : OutputGroup;
  });
  handle.ExtractItems(FixtureW("x.7z"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FileExists(work / "temp/src/a.txt"));
  EXPECT_TRUE(FileExists(work / "out/src/sub/b.bin"));
  // Now temp has 10 bytes, fewer than a.txt's 14, so the second run fails with DiskFull.
  free[Out("temp")] = 10;
  handle.ExtractItems(FixtureW("x.7z"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
}

// The temporary group ends in the output folder: its room there counts too.
TEST_F(FileBit7zHandleTest, TheTemporaryGroupAlsoNeedsRoomInTheOutputFolder) {
  // The temp folder has plenty but the output has 100 bytes, and every item is in the temporary
  // group, so the check fails.
  std::map<std::wstring, std::uint64_t> free = {{Out(), 100}, {Out("temp"), 1000000}};
  handle.freeSpaceProbe = [&](const std::wstring& folder) { return free.at(folder); };
  handle.SetItemCallback([](ExtractItemData) { return TempGroup; });
  handle.ExtractItems(FixtureW("x.7z"), Out(), Out("temp"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
}

// An output folder nobody named is an error, never the Desktop.
TEST_F(FileBit7zHandleTest, AnEmptyOutputFolderIsAnError) {
  // An empty output folder gives CannotCreateOutputFolder and nothing lands on the Desktop under
  // the user root.
  handle.Extract(FixtureW("x.7z"), L"");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::CannotCreateOutputFolder));
  EXPECT_TRUE(fs::is_empty(folders.Root() / "Desktop"));
}

// Declared sizes that add up beyond 64 bits never wrap to a small need.
TEST(ArchiveDiskSpaceTest, SumsSaturateAndPathsBecomeAbsolute) {
  // UINT64_MAX - 1 plus 5 would wrap to 3; the sum stays at UINT64_MAX instead.
  EXPECT_EQ(SaturatingAdd(UINT64_MAX - 1, 5), UINT64_MAX);
  EXPECT_EQ(SaturatingAdd(2, 3), 5u);
  EXPECT_EQ(AbsolutePath(L"/a/b"), L"/a/b");
  // A relative path is made absolute: it starts with "/" and ends with "/out".
  const std::wstring relative = AbsolutePath(L"out");
  EXPECT_EQ(relative.front(), L'/');
  EXPECT_EQ(relative.substr(relative.size() - 4), L"/out");
  // A folder that does not exist still gives a positive figure, while a relative path gives 0.
  EXPECT_GT(AvailableBytesFor(L"/nonexistent/deeper/folder"), 0u);
  EXPECT_EQ(AvailableBytesFor(L"relative"), 0u);
}

// Side paths of extraction.

TEST_F(FileBit7zHandleTest, MultiMemberGzipComesOutWhole) {
  // Two gzip members give one file named after the archive: 50 lines of the first member followed
  // by 70 of the second.
  handle.Extract(FixtureW("multi.gz"), Out());
  EXPECT_TRUE(errors.empty());
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "first member\n";
  for (int i = 0; i < 70; ++i) expected += "second member\n";
  EXPECT_EQ(ReadFile(work / "out/multi"), expected);
}

TEST_F(FileBit7zHandleTest, ShortTarNamesNameATarInside) {
  // Short tar suffixes, in either case, name a .tar inside; a longer suffix is stripped; a dot
  // file keeps its name.
  EXPECT_EQ(tw::sevenzip::DefaultItemName(L"/a/b.TXZ"), L"b.tar");
  EXPECT_EQ(tw::sevenzip::DefaultItemName(L"/a/b.tzst"), L"b.tar");
  EXPECT_EQ(tw::sevenzip::DefaultItemName(L"/a/b.tar.gz"), L"b.tar");
  EXPECT_EQ(tw::sevenzip::DefaultItemName(L"/a/notes.txt.bz2"), L"notes.txt");
  EXPECT_EQ(tw::sevenzip::DefaultItemName(L"/a/.hidden"), L".hidden");
}

// What a second stage gives: a bzip2 stream the files of a container a
// person unpacks (by its content, the inner name agreeing), else the one
// file byte for byte: a disk image, an Office or OpenDocument package, a
// program; the other compressors a tar only; the LZMA family's names
// decided by the stream's own mark, never by the name.
TEST_F(FileBit7zHandleTest, SecondStagesGiveWhatTheStreamHolds) {
  // Written file and the fixture it equals; a folder equals nothing.
  using Files = std::vector<std::pair<std::string, std::string>>;
  // Output file and its fixture; an empty fixture name marks a folder, so the iso's "empty" must
  // be a folder.
  const Files srcTree = {{"src/a.txt", "src/a.txt"}, {"src/sub/b.bin", "src/sub/b.bin"}};
  const Files isoTree = {{"a.txt", "src/a.txt"}, {"sub/b.bin", "src/sub/b.bin"}, {"empty", ""}};
  const struct {
    const char* fixture;
    Files files;
  } cases[] = {
      {"x.tar.bz2", srcTree},
      {"x.cpio.bz2", srcTree},
      {"x.7z.bz2", srcTree},
      {"kept.zip.bz2", srcTree},
      {"x.zip.bz2", srcTree},
      {"x.iso.bz2", isoTree},
      {"plain.txt.bz2", {{"plain.txt", "plain.txt"}}},
      {"notes.txt.bz2", {{"notes.txt", "notes.txt"}}},
      {"prog.bz2", {{"prog", "prog"}}},
      {"disk.img.bz2", {{"disk.img", "disk.img"}}},
      {"report.docx.bz2", {{"report.docx", "report.docx"}}},
      {"book.xlsx.bz2", {{"book.xlsx", "book.xlsx"}}},
      {"doc.odt.bz2", {{"doc.odt", "doc.odt"}}},
      {"x.tar.gz", srcTree},
      {"x.iso.gz", {{"x.iso", "x.iso"}}},
      {"x.tlz", srcTree},
      {"alone.tlz", srcTree},
      {"alone.txt.lz", {{"alone.txt", "plain.txt"}}},
      {"plain.txt.lz", {{"plain.txt", "plain.txt"}}},
      {"plain.txt.lzma", {{"plain.txt", "plain.txt"}}},
      {"lzipped.tar.lzma", srcTree},
  };
  for (const auto& c : cases) {
    for (bool items : {false, true}) {
      SCOPED_TRACE(std::string(c.fixture) + (items ? " item by item" : " whole"));
      TempFolder out;
      handle.SetItemCallback([](ExtractItemData) { return OutputGroup; });
      if (items)
        handle.ExtractItems(FixtureW(c.fixture), out.PathW(), Out("temp"));
      else
        handle.Extract(FixtureW(c.fixture), out.PathW());
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
      errors.clear();
      std::set<std::string> expectedTop, top;
      // Checks each expected entry and collects the first component of its path as an expected
      // top-level name.
      for (const auto& [written, source] : c.files) {
        if (source.empty())
          EXPECT_TRUE(fs::is_directory(out / written)) << written;
        else
          EXPECT_EQ(ReadFile(out / written), ReadFile(Fixture(source))) << written;
        expectedTop.insert(written.substr(0, written.find('/')));
      }
      for (const auto& e : fs::directory_iterator(out.Path())) top.insert(e.path().filename().string());
      // The top level must match exactly, so nothing staged or extra reached the output.
      EXPECT_EQ(top, expectedTop);
      EXPECT_TRUE(TempIsEmpty());
    }
  }
}

// A container's content under another container's name, or no container
// under a container's name: the one file, whole.
TEST_F(FileBit7zHandleTest, AStreamWhoseNameAndContentDisagreeIsTheOneFile) {
  // Fixture content paired with a misleading name: zip as tar, text as iso, tar as cpio, docx as
  // zip.
  for (const auto& [source, named] : {std::pair<const char*, const char*>{"x.zip", "x.tar"}, {"plain.txt", "x.iso"},
                                      {"x.tar", "x.cpio"}, {"report.docx", "report.zip"}}) {
    SCOPED_TRACE(named);
    TempFolder dir, out;
    const std::string stream = dir / (std::string(named) + ".bz2");
    // A separate handle compresses, so its reports stay out of the fixture's errors.
    FileBit7zHandle compressor;
    compressor.Compress({FixtureW(source)}, tw::Utf8ToWideLossy(dir / "one.bz2"), FormatBZip2);
    // The bzip2 stream is renamed so its inner name disagrees with its content.
    fs::rename(dir / "one.bz2", stream);
    handle.Extract(tw::Utf8ToWideLossy(stream), out.PathW());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
    errors.clear();
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(out.Path())) top.push_back(e.path().filename().string());
    // The only output is the one file under the misleading inner name, byte for byte the source.
    EXPECT_EQ(top, std::vector<std::string>{named});
    EXPECT_EQ(ReadFile(out / named), ReadFile(Fixture(source)));
    EXPECT_TRUE(TempIsEmpty());
  }
}

// Hostile containers inside a stream: every name lands inside the target,
// the source stays as it was, and a bomb stops at the disk's reserve with
// the disk-space error, leaving nothing of its stage.
TEST_F(FileBit7zHandleTest, HostileContainersInAStreamStayInsideTheTarget) {
  // abs.7z.bz2 holds an item with an absolute name; the source bytes are kept to show extraction
  // leaves it unchanged.
  const std::string source = ReadFile(Fixture("abs.7z.bz2"));
  handle.Extract(FixtureW("abs.7z.bz2"), Out("abs"));
  EXPECT_TRUE(errors.empty());
  // No "gone" folder appears beside the fixtures; the item lands below the target instead.
  EXPECT_FALSE(fs::exists(Fixture("gone")));
  // The absolute name comes out below the target, its folders made there.
  std::vector<std::string> inside;
  for (const auto& e : fs::recursive_directory_iterator(work / "abs"))
    if (e.is_regular_file()) inside.push_back(e.path().string());
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_TRUE(inside[0].ends_with("/gone/evil-abs.txt")) << inside[0];
  EXPECT_EQ(ReadFile(inside[0]), "escaped absolute\n");
  EXPECT_EQ(ReadFile(Fixture("abs.7z.bz2")), source);
  EXPECT_TRUE(TempIsEmpty());

  int probes = 0;
  // The first look finds 1 MiB above the reserve; every later look finds one byte below it.
  handle.freeSpaceProbe = [&](const std::wstring&) {
    // Room for the first look only: the stage has begun to write by the next.
    return ++probes == 1 ? kStageReserve + (1 << 20) : kStageReserve - 1;
  };
  for (bool items : {false, true}) {
    SCOPED_TRACE(items ? "item by item" : "whole");
    errors.clear();
    probes = 0;
    if (items)
      handle.ExtractItems(FixtureW("bomb.tar.bz2"), Out("bomb"), Out("temp"));
    else
      handle.Extract(FixtureW("bomb.tar.bz2"), Out("bomb"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
    // More than one look means the stage had begun and was stopped by a later look, not before it
    // started.
    EXPECT_GT(probes, 1);
    EXPECT_FALSE(FileExists(work / "bomb/zeros.bin"));
    EXPECT_TRUE(TempIsEmpty());
  }
}

// A disk with little room left: a small stream is staged and extracted; a
// bomb stops, as it is staged, before the disk is full, and nothing of it
// stays. The disk is modelled by what the stage has written below the data
// folder's temp.
TEST_F(FileBit7zHandleTest, TheStageReserveTakesWhatFitsAndStopsWhatWouldFillTheDisk) {
  // The disk is modelled by the bytes below the data temp folder: what the stage has written so
  // far.
  const auto staged = [&] {
    std::uint64_t bytes = 0;
    if (fs::exists(folders.DataTemp()))
      for (const auto& e : fs::recursive_directory_iterator(folders.DataTemp()))
        if (e.is_regular_file()) bytes += e.file_size();
    return bytes;
  };
  TempFolder src;
  fs::create_directories(src / "t");
  tw::testing::WriteFile(src / "t/one.txt", "one small file\n");
  // A tiny tar.gz of one file, under 4096 bytes, made by the system tar.
  ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "-czf", src / "small.tar.gz", "-C", src / "t", "one.txt"}));
  ASSERT_LT(fs::file_size(src / "small.tar.gz"), 4096u);
  const std::uint64_t room = std::uint64_t{300} << 20;
  // 300 MiB of room less what is staged; the small stream fits.
  handle.freeSpaceProbe = [&](const std::wstring&) { return room - staged(); };
  handle.Extract(tw::Utf8ToWideLossy(src / "small.tar.gz"), Out("small"));
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
  EXPECT_EQ(ReadFile(work / "small/one.txt"), "one small file\n");
  EXPECT_TRUE(TempIsEmpty());

  // Room for 8 MiB above the reserve; the bomb holds 64 MiB.
  const std::uint64_t disk = kStageReserve + (std::uint64_t{8} << 20);
  // Lowest free figure any look has seen, starting at the reserve plus 8 MiB and falling as the
  // stage writes.
  std::uint64_t least = disk;
  handle.freeSpaceProbe = [&](const std::wstring&) {
    const std::uint64_t used = staged();
    least = std::min(least, used < disk ? disk - used : 0);
    return least;
  };
  handle.Extract(FixtureW("bomb.tar.bz2"), Out("bomb"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, static_cast<int>(tw::sevenzip::ErrorCode::DiskFull));
  // Above zero means the disk never filled; below the start means the stage wrote something before
  // it was stopped.
  EXPECT_GT(least, 0u) << "the disk filled up";
  EXPECT_LT(least, disk) << "the stage was stopped before it wrote anything";
  EXPECT_FALSE(FileExists(work / "bomb/zeros.bin"));
  EXPECT_TRUE(TempIsEmpty());
}

// A file with holes in a pax tar (GNU tar's sparse forms) comes out whole,
// holes and all, from the tar and from every stream around it.
TEST_F(FileBit7zHandleTest, SparseFilesComeOutWholeInEveryStream) {
  TempFolder src;
  // A 5 MiB file made by resizing, with "data between holes" written at the 2 MiB offset.
  const std::string holed = src / "s.bin";
  tw::testing::WriteFile(holed, "");
  fs::resize_file(holed, 5 << 20);
  {
    std::FILE* f = std::fopen(holed.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 2 << 20, SEEK_SET);
    std::fputs("data between holes", f);
    std::fclose(f);
  }
  // Each GNU sparse form in a pax tar, then zstd, lzip and gzip copies; -k keeps the tar for the
  // next compressor.
  for (const char* version : {"0.0", "0.1", "1.0"}) {
    const std::string tar = src / (std::string("s") + version + ".tar");
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/tar", "--format=posix", std::string("--sparse-version=") + version, "-S",
                                    "-C", src.Path(), "-cf", tar, "s.bin"}));
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/zstd", "-q", "-k", tar}));
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/lzip", "-k", tar}));
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/gzip", "-k", tar}));
    // The empty suffix reads the bare tar.
    for (const char* stream : {"", ".gz", ".zst", ".lz"}) {
      const std::string archive = tar + stream;
      SCOPED_TRACE(archive);
      const std::string out = std::string(version) + stream;
      handle.Extract(tw::Utf8ToWideLossy(archive), Out(out));
      EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : tw::WideToUtf8Lossy(errors[0].message));
      errors.clear();
      EXPECT_EQ(twtest::ListDir(work / out), std::vector<std::string>{"s.bin"});
      // Compared with == so a mismatch does not print 5 MiB.
      EXPECT_TRUE(ReadFile(work / (out + "/s.bin")) == ReadFile(holed)) << "not the source's bytes";
    }
  }
  EXPECT_TRUE(TempIsEmpty());
}

// A sparse item this program cannot write is told the same from the tar and
// from every stream around it, before anything is written: a form it does
// not read, and a real size no file can have.
TEST_F(FileBit7zHandleTest, SparseFailuresAreToldAlikeInEveryStream) {
  const std::string data(512, 'd');
  // An unknown major version is an unsupported method; a real size of 2^63, one past the largest
  // signed 64-bit value, is a data error.
  const struct {
    const char* name;
    std::string tar;
    tw::sevenzip::ErrorCode code;
  } cases[] = {
      {"unknown version",
       tw::testing::PaxTar({"GNU.sparse.major=2", "GNU.sparse.minor=0", "GNU.sparse.realsize=512"}, "real.bin", data),
       tw::sevenzip::ErrorCode::ExtractUnsupportedMethod},
      {"real size of 2^63",
       tw::testing::PaxTar({"GNU.sparse.major=1", "GNU.sparse.minor=0", "GNU.sparse.name=real.bin",
                            "GNU.sparse.realsize=9223372036854775808"},
                           "real.bin", tw::testing::MapInData("1\n0\n512\n", data)),
       tw::sevenzip::ErrorCode::ExtractDataError},
  };
  for (const auto& c : cases) {
    const std::string tar = work / (std::string(c.name) + ".tar");
    tw::testing::WriteFile(tar, c.tar);
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/zstd", "-q", "-k", tar}));
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/lzip", "-k", tar}));
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/gzip", "-k", tar}));
    // Code and message are both taken from an error built from the expected code, so every stream
    // must give the same report.
    const tw::sevenzip::ArchiveError expected(c.code);
    for (const char* stream : {"", ".gz", ".zst", ".lz"}) {
      const std::string archive = tar + stream;
      SCOPED_TRACE(archive);
      const std::string out = std::string(c.name) + stream + ".out";
      handle.Extract(tw::Utf8ToWideLossy(archive), Out(out));
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].code, expected.CodeValue());
      EXPECT_EQ(errors[0].message, tw::Utf8ToWideLossy(expected.what()));
      errors.clear();
      // Nothing is written before the failure, in any stream.
      EXPECT_TRUE(twtest::ListDir(work / out).empty());
    }
  }
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(FileBit7zHandleTest, Bzip2StagesFollowTheItemDecisions) {
  // The tar inside pkg.tbz2 is asked about item by item like any archive.
  std::vector<std::wstring> asked;
  // a.txt goes to temp, b.bin is skipped, the rest goes to output.
  handle.SetItemCallback([&](ExtractItemData data) {
    asked.push_back(data.path);
    if (data.path == L"src/a.txt") return TempGroup;
    return data.path == L"src/sub/b.bin" ? Skip : OutputGroup;
  });
  bool groupDone = false;
  handle.SetItemsDoneCallback([&](bool group) { groupDone = group; });
  handle.ExtractItems(FixtureW("pkg.tbz2"), Out(), Out("temp"));
  EXPECT_TRUE(errors.empty());
  // More than three asks for the tar inside the stream, so the items inside it were asked about.
  EXPECT_GT(asked.size(), 3u);
  EXPECT_TRUE(groupDone);
  EXPECT_TRUE(FileExists(work / "temp/src/a.txt"));
  EXPECT_FALSE(FileExists(work / "out/src/a.txt"));
  EXPECT_FALSE(FileExists(work / "out/src/sub/b.bin"));
  EXPECT_EQ(ReadFile(work / "out/src/sub/deeper/c.txt"), ReadFile(Fixture("src/sub/deeper/c.txt")));
  EXPECT_TRUE(TempIsEmpty());
  // A plain bzip2 stream is one item, asked too; skipped, nothing is written.
  asked.clear();
  // A plain bzip2 stream is asked about once, under its inner name; a skip writes nothing.
  handle.SetItemCallback([&](ExtractItemData data) {
    asked.push_back(data.path);
    return Skip;
  });
  handle.ExtractItems(FixtureW("plain.txt.bz2"), Out("plain"), Out("temp"));
  EXPECT_EQ(asked, std::vector<std::wstring>{L"plain.txt"});
  EXPECT_FALSE(FileExists(work / "plain/plain.txt"));
}

TEST_F(FileBit7zHandleTest, Bzip2BesideItselfNeverReplacesTheArchive) {
  // plain.txt.bz2 is copied as "plain" in work; extracting into work would write "plain" over the
  // archive itself.
  fs::copy_file(Fixture("plain.txt.bz2"), work / "plain");
  const std::string before = ReadFile(work / "plain");
  handle.Extract(tw::Utf8ToWideLossy(work / "plain"), tw::Utf8ToWideLossy(work.Path()));
  EXPECT_EQ(ReadFile(work / "plain"), before);
  // The archive keeps its bytes and one failure is reported.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(FileBit7zHandleTest, AStopIsStickyAndEndsTheItemInWork) {
  // The owner clears keepGoing from another thread while progress reports
  // keep answering true: the stop must hold, inside the item too.
  tw::testing::WriteFile(work / "big.bin", std::string(8 << 20, 'b'));
  handle.level = 0;
  handle.Compress({tw::Utf8ToWideLossy(work / "big.bin")}, Out("big.zip"), FormatZip);
  ASSERT_TRUE(errors.empty());
  bool sawPartial = false;
  // Answers true throughout but clears keepGoing once a non-empty file appears; the stop must
  // still take effect and remove the partial file.
  handle.SetProgressCallback([&](double) {
    if (fs::exists(work / "x")) {
      for (const auto& entry : fs::directory_iterator(work / "x"))
        if (entry.is_regular_file() && entry.file_size() > 0) sawPartial = true;
    }
    if (sawPartial) handle.keepGoing = false;
    return true;
  });
  handle.ExtractItems(Out("big.zip"), Out("x"), Out("temp"));
  EXPECT_TRUE(sawPartial);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, L"Operation aborted");
  EXPECT_TRUE(fs::is_empty(work / "x"));
  // keepGoing stays false after the run.
  EXPECT_FALSE(handle.keepGoing);
}

TEST_F(FileBit7zHandleTest, HybridDiscImagesOpenAsDiscs) {
  // Discs with APM and GPT partition maps are read as discs and give sub/b.bin.
  for (const char* image : {"hybrid-apm.iso", "hybrid-gpt.iso"}) {
    errors.clear();
    handle.Extract(FixtureW(image), Out(image));
    EXPECT_TRUE(errors.empty()) << image;
    EXPECT_EQ(ReadFile(work / (std::string(image) + "/sub/b.bin")), ReadFile(Fixture("src/sub/b.bin"))) << image;
  }
}

TEST_F(FileBit7zHandleTest, RelativeOutputFolderIsTheCurrentFoldersChild) {
  const fs::path before = fs::current_path();
  // The current folder is changed for the relative output and restored before any check, so a
  // failure leaves it as it was.
  fs::current_path(work.Path());
  handle.Extract(FixtureW("x.7z"), L"rel/out");
  fs::current_path(before);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "rel/out/src/a.txt"), "hello archive\n");
}

TEST_F(FileBit7zHandleTest, FifoNamedLikeAnArchiveIsRefusedAtOnce) {
  // Opening a FIFO for reading blocks until a writer appears, so extracting from or compressing
  // one named as a file must fail at once with one report.
  ASSERT_EQ(mkfifo((work / "pipe.zip").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((work / "pipe.txt").c_str(), 0600), 0);
  handle.Extract(tw::Utf8ToWideLossy(work / "pipe.zip"), Out());
  EXPECT_EQ(errors.size(), 1u);
  errors.clear();
  handle.Compress({tw::Utf8ToWideLossy(work / "pipe.txt")}, Out("p.7z"), Format7z);
  EXPECT_EQ(errors.size(), 1u);
  errors.clear();
  // Inside a folder it is left out and reported.
  fs::create_directories(work / "dir");
  tw::testing::WriteFile(work / "dir/a.txt", "a");
  // A FIFO inside a folder is left out with one note carrying its full path, and no error is
  // reported.
  ASSERT_EQ(mkfifo((work / "dir/pipe").c_str(), 0600), 0);
  std::vector<tw::sevenzip::ItemNote> notes;
  handle.SetNoteCallback([&](const tw::sevenzip::ItemNote& note) { notes.push_back(note); });
  handle.Compress({tw::Utf8ToWideLossy(work / "dir")}, Out("d.7z"), Format7z);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].path, tw::Utf8ToWideLossy(work / "dir/pipe"));
}

TEST_F(FileBit7zHandleTest, LinksAndMetadataAreReportedAndHardLinksCopied) {
  std::vector<tw::sevenzip::ItemNote> notes;
  handle.SetNoteCallback([&](const tw::sevenzip::ItemNote& note) { notes.push_back(note); });
  // links.tar: an ACL header, a hard link, a symlink and a FIFO, each reported by a note of its
  // kind.
  handle.Extract(FixtureW("links.tar"), Out());
  EXPECT_TRUE(errors.empty());
  // The ACL header names the file after it but never becomes it.
  EXPECT_EQ(ReadFile(work / "out/private/doc.txt"), "the document\n");
  EXPECT_EQ(ReadFile(work / "out/private/copy.txt"), "the document\n");
  EXPECT_FALSE(FileExists(work / "out/private/doc_1.txt"));
  EXPECT_FALSE(FileExists(work / "out/passwd"));
  EXPECT_FALSE(FileExists(work / "out/sym.txt"));
  EXPECT_FALSE(FileExists(work / "out/fifo"));
  std::map<std::wstring, tw::sevenzip::ItemNoteKind> seen;
  for (const auto& note : notes) seen[note.path] = note.kind;
  using K = tw::sevenzip::ItemNoteKind;
  EXPECT_EQ(seen, (std::map<std::wstring, K>{{L"private/doc.txt", K::SkippedMetadata},
                                               {L"passwd", K::SkippedHardLink},
                                               {L"sym.txt", K::SkippedLink},
                                               {L"fifo", K::SkippedDevice}}));
  // Folders keep their mode, never more than 0755 and never set-id.
  struct stat st {};
  // The mask 07777 keeps the permission and set-id bits; private keeps 0700 and open gets 0755.
  ASSERT_EQ(stat((work / "out/private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(stat((work / "out/open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(FileBit7zHandleTest, ItemsThatMeetOnOneNameNeverOverwriteEachOther) {
  std::vector<tw::sevenzip::ItemNote> notes;
  handle.SetNoteCallback([&](const tw::sevenzip::ItemNote& note) { notes.push_back(note); });
  // Names that meet after cleaning, or repeat, get a _1 suffix instead of overwriting; exactly two
  // notes, the first a Renamed to d/a_b_1.txt.
  handle.Extract(FixtureW("clash.zip"), Out());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(work / "out/d/a_b.txt"), "colon");
  EXPECT_EQ(ReadFile(work / "out/d/a_b_1.txt"), "underscore");
  EXPECT_EQ(ReadFile(work / "out/twice.txt"), "first");
  EXPECT_EQ(ReadFile(work / "out/twice_1.txt"), "second");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].kind, tw::sevenzip::ItemNoteKind::Renamed);
  EXPECT_EQ(notes[0].newPath, L"d/a_b_1.txt");
}

TEST_F(FileBit7zHandleTest, DelegatePassesThrough) {
  // The delegate acts through the handle pointer and reports to its own error callback, which sees
  // no failure.
  Bit7zDelegate delegate;
  delegate.handle = &handle;
  int failures = 0;
  delegate.SetErrorCallback([&](int, const std::wstring&, std::wstring) { ++failures; });
  delegate.ExtractItems(FixtureW("x.zip"), Out(), Out("temp"));
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(FileExists(work / "out/src/a.txt"));
}

}  // namespace
