/*
 * Checks that sparse files stored in pax tars read back as the real file. One test packs a 5 MiB
 * file with holes using GNU tar's three sparse versions and bsdtar. For each, ArchiveReader's
 * listing, the streamed listing of a gzip copy and the extracted bytes must all match the source.
 * The other test runs hand-made tars from PaxTar through ArchiveReader. Good maps must expand to
 * the expected bytes and size. Malformed or hostile maps must still list a size within INT64_MAX,
 * fail with the given code and leave the output folder empty.
 */
#include "platform/sevenzip/PaxSparse.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/sevenzip/TarStreamListing.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"
#include "tests/platform/sevenzip/PaxTar.h"

namespace tw::sevenzip {
namespace {

namespace fs = std::filesystem;
using tw::testing::MapInData;
using tw::testing::PaxTar;
using tw::testing::ReadFile;
using tw::testing::TempFolder;
using tw::testing::WriteFile;

// 5 << 20 is 5 MiB, the size every listing of the holed file must report.
constexpr std::uint64_t kRealSize = 5 << 20;

// A 5 MiB file with holes: a hole first, two runs of data, a hole at the end.
void MakeHoledFile(const std::string& path) {
  // Resizing an empty file to 5 MiB leaves every byte not written below reading as zero.
  WriteFile(path, "");
  fs::resize_file(path, kRealSize);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  // Writing at 1 MiB, and 3000 patterned bytes at 3 MiB, leaves zero ranges before, between and
  // after the two runs.
  std::fseek(f, 1 << 20, SEEK_SET);
  std::fputs("first data", f);
  std::fseek(f, 3 << 20, SEEK_SET);
  for (int i = 0; i < 3000; ++i) std::fputc(i * 7 % 251, f);
  std::fclose(f);
}

// The sparse forms a person meets: GNU tar's three pax versions and bsdtar's.
TEST(PaxSparseTest, EveryFormExtractsAndListsAsTheRealFile) {
  TempFolder src;
  fs::create_directory(src / "dir");
  MakeHoledFile(src / "dir/s.bin");
  const std::string source = ReadFile(src / "dir/s.bin");
  const struct {
    const char* name;
    std::vector<std::string> argv;  // the tar's path follows
  } forms[] = {
      {"gnu-0.0", {"/usr/bin/tar", "--format=posix", "--sparse-version=0.0", "-S", "-C", src.Path(), "-cf"}},
      {"gnu-0.1", {"/usr/bin/tar", "--format=posix", "--sparse-version=0.1", "-S", "-C", src.Path(), "-cf"}},
      {"gnu-1.0", {"/usr/bin/tar", "--format=posix", "--sparse-version=1.0", "-S", "-C", src.Path(), "-cf"}},
      {"bsdtar", {"/usr/bin/bsdtar", "-C", src.Path(), "-cf"}},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    TempFolder work;
    std::vector<std::string> argv = form.argv;
    // The archive path and the member, given relative to src through -C, close each argv, so the
    // stored path is dir/s.bin.
    argv.push_back(work / "s.tar");
    argv.push_back("dir/s.bin");
    ASSERT_TRUE(twtest::RunProgram(argv));
    // -k keeps s.tar beside the new s.tar.gz, which the streamed listing reads.
    ASSERT_TRUE(twtest::RunProgram({"/usr/bin/gzip", "-k", work / "s.tar"}));
    ArchiveReader tar(Utf8ToWideLossy(work / "s.tar"), Formats::Tar);
    ASSERT_EQ(tar.ItemsCount(), 1u);
    EXPECT_EQ(tar.Items()[0].path, L"dir/s.bin");
    EXPECT_EQ(tar.Items()[0].name, L"s.bin");
    EXPECT_EQ(tar.Items()[0].size, kRealSize);
    // The preview of the compressed tar lists the same.
    const std::vector<ArchiveItem> streamed =
        ListTarInStream(Utf8ToWideLossy(work / "s.tar.gz"), Formats::GZip, [] { return true; }).value();
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].path, L"dir/s.bin");
    EXPECT_EQ(streamed[0].size, kRealSize);
    tar.Extract(Utf8ToWideLossy(work / "out"));
    // EXPECT_TRUE with == avoids printing two 5 MiB strings when they differ.
    EXPECT_TRUE(ReadFile(work / "out/dir/s.bin") == source) << "not the source's bytes";
    // Nothing but dir may appear in out, so only the real file is written.
    EXPECT_EQ(twtest::ListDir(work / "out"), std::vector<std::string>{"dir"});
  }
}

TEST(PaxSparseTest, HandMadeMapsExpandAndHostileOnesAreDamaged) {
  const std::string a(512, 'a'), b(512, 'b');
  // Version 1.0 records carry only the real size and name; the map itself leads the data, built
  // with MapInData.
  const auto v10 = [](const std::string& realSize) {
    return std::vector<std::string>{"GNU.sparse.major=1", "GNU.sparse.minor=0", "GNU.sparse.name=real.bin",
                                    "GNU.sparse.realsize=" + realSize};
  };
  // Version 0.1 records hold the whole map as one comma-separated list of offset,size pairs.
  const auto v01Map = [](const std::string& map, const std::string& blocks, const std::string& size) {
    return std::vector<std::string>{"GNU.sparse.size=" + size, "GNU.sparse.numblocks=" + blocks,
                                    "GNU.sparse.name=real.bin", "GNU.sparse.map=" + map};
  };
  // For 0.1 good, 512-byte blocks at 1024 and 4096 in an 8192-byte file give 1024 zeros, a, 2560
  // zeros, b, then 3584 zeros. For 1.0 good, blocks at 0 and 2048 in 4096 bytes give a, 1536
  // zeros, b, 1536 zeros. For 0.0 good, the zero-length block at 2048 adds no data, giving 512
  // zeros, a, 1024 zeros.
  const struct {
    const char* name;
    std::string tar;
    std::optional<ErrorCode> failure;  // none: real.bin holds expected
    std::string expected = {};
  } cases[] = {
      {"0.1 good", PaxTar(v01Map("1024,512,4096,512", "2", "8192"), "GNUSparseFile.1/real.bin", a + b), {},
       std::string(1024, '\0') + a + std::string(2560, '\0') + b + std::string(3584, '\0')},
      {"1.0 good", PaxTar(v10("4096"), "GNUSparseFile.1/real.bin", MapInData("2\n0\n512\n2048\n512\n", a + b)), {},
       a + std::string(1536, '\0') + b + std::string(1536, '\0')},
      {"0.0 good",
       PaxTar({"GNU.sparse.size=2048", "GNU.sparse.numblocks=2", "GNU.sparse.offset=512", "GNU.sparse.numbytes=512",
               "GNU.sparse.offset=2048", "GNU.sparse.numbytes=0"},
              "real.bin", a),
       {}, std::string(512, '\0') + a + std::string(1024, '\0')},
      {"out of order", PaxTar(v01Map("4096,512,0,512", "2", "8192"), "real.bin", a + b), ErrorCode::ExtractDataError},
      {"overlapping", PaxTar(v01Map("0,1024,512,512", "2", "8192"), "real.bin", a + a + b), ErrorCode::ExtractDataError},
      {"beyond the real size", PaxTar(v01Map("0,512,900,512", "2", "1000"), "real.bin", a + b),
       ErrorCode::ExtractDataError},
      {"offset overflow", PaxTar(v01Map("0,512,18446744073709551615,512", "2", "8192"), "real.bin", a + b),
       ErrorCode::ExtractDataError},
      {"not a number", PaxTar(v01Map("0,5x2", "1", "8192"), "real.bin", a), ErrorCode::ExtractDataError},
      {"map runs past the data", PaxTar(v01Map("0,512,4096,512", "2", "8192"), "real.bin", a),
       ErrorCode::ExtractDataError},
      {"data left over", PaxTar(v01Map("0,512", "1", "8192"), "real.bin", a + b), ErrorCode::ExtractDataError},
      {"huge block count", PaxTar(v01Map("0,512", "99999999999999", "8192"), "real.bin", a),
       ErrorCode::ExtractUnsupportedMethod},
      {"1.0 huge count", PaxTar(v10("4096"), "real.bin", MapInData("99999999999\n0\n512\n", a)),
       ErrorCode::ExtractDataError},
      {"1.0 map cut short", PaxTar(v10("4096"), "real.bin", "3\n0\n512\n"), ErrorCode::ExtractDataError},
      {"1.0 map not decimal", PaxTar(v10("4096"), "real.bin", MapInData("1\n0\n-512\n", a)),
       ErrorCode::ExtractDataError},
      {"1.0 block beyond the real size", PaxTar(v10("600"), "real.bin", MapInData("1\n512\n512\n", a)),
       ErrorCode::ExtractDataError},
      {"1.0 real size of 2^63", PaxTar(v10("9223372036854775808"), "real.bin", MapInData("1\n0\n512\n", a)),
       ErrorCode::ExtractDataError},
      {"unknown version", PaxTar({"GNU.sparse.major=2", "GNU.sparse.minor=0", "GNU.sparse.realsize=512"}, "real.bin", a),
       ErrorCode::ExtractUnsupportedMethod},
      {"no real size", PaxTar({"GNU.sparse.major=1", "GNU.sparse.minor=0"}, "real.bin", MapInData("1\n0\n512\n", a)),
       ErrorCode::ExtractUnsupportedMethod},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder work;
    WriteFile(work / "x.tar", c.tar);
    ArchiveReader tar(Utf8ToWideLossy(work / "x.tar"), Formats::Tar);
    ASSERT_EQ(tar.ItemsCount(), 1u);
    // The listed path must be real.bin whether or not the header name carries the GNUSparseFile.1/
    // prefix.
    EXPECT_EQ(tar.Items()[0].path, L"real.bin");
    if (c.failure) {
      // Even when extraction fails, the listed size must fit in a signed 64-bit value; the 2^63
      // real size case checks this.
      EXPECT_LE(tar.Items()[0].size, std::uint64_t{INT64_MAX}) << "listed with a size no file can have";
      EXPECT_EQ(ErrorCodeOf([&] { tar.Extract(Utf8ToWideLossy(work / "out")); }), *c.failure);
      // A failed item must leave nothing, not even a partial file, in out.
      EXPECT_TRUE(twtest::ListDir(work / "out").empty());
    } else {
      tar.Extract(Utf8ToWideLossy(work / "out"));
      // The listed size must equal the expanded length, for example 8192 for 0.1 good.
      EXPECT_EQ(tar.Items()[0].size, c.expected.size());
      EXPECT_TRUE(ReadFile(work / "out/real.bin") == c.expected);
    }
  }
}

}  // namespace
}  // namespace tw::sevenzip
