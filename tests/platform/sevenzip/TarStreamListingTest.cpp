#include "platform/sevenzip/TarStreamListing.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"

namespace tw::sevenzip {
namespace {

using tw::testing::Fixture;
using tw::testing::FixtureW;
using tw::testing::ReadFile;
using tw::testing::TempFolder;
using tw::testing::WriteFile;

const auto kAlways = [] { return true; };

std::vector<std::wstring> Paths(const std::vector<ArchiveItem>& items) {
  std::vector<std::wstring> paths;
  for (const ArchiveItem& item : items) paths.push_back(item.path + (item.isDir ? L"/" : L""));
  return paths;
}

// The tar's bytes through bzip2, as a file in dir.
std::wstring Bzip2Of(const TempFolder& dir, const std::string& tar) {
  WriteFile(dir / "inner.tar", tar);
  const std::wstring stream = Utf8ToWideLossy(dir / "inner.tar.bz2");
  ArchiveCompressor(Formats::BZip2).Compress({Utf8ToWideLossy(dir / "inner.tar")}, stream);
  return stream;
}

// Every compressor the library reads gives the tar's own items, in its order.
TEST(TarStreamListing, ListsTheTarsItemsFromEveryStream) {
  ArchiveReader tar(FixtureW("x.tar"), Formats::Tar);
  const std::vector<std::wstring> expected = Paths(tar.Items());
  ASSERT_GT(expected.size(), 3u);
  const struct {
    const char* fixture;
    const InFormat* format;
  } cases[] = {{"x.tar.gz", &Formats::GZip}, {"x.tar.bz2", &Formats::BZip2}, {"x.tar.xz", &Formats::Xz},
               {"x.tar.zst", &Formats::Zstd}, {"x.tar.Z", &Formats::Z}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::vector<ArchiveItem> items = ListTarInStream(FixtureW(c.fixture), *c.format, kAlways).value();
    EXPECT_EQ(Paths(items), expected);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].index, tar.Items()[i].index);
      EXPECT_EQ(items[i].size, tar.Items()[i].size);
    }
  }
}

// Items are numbered as the tar read from a file numbers them, so a choice
// made in the preview names the same items when the extraction opens the
// staged tar; links, devices and long GNU names included.
TEST(TarStreamListing, ItemsMatchTheTarReadFromAFile) {
  // oldlink.tar ends without end-of-archive blocks, right after a hard link
  // whose header keeps the size of the file it names.
  for (const char* fixture : {"x.tar", "evil.tar", "oldlink.tar"}) {
    SCOPED_TRACE(fixture);
    TempFolder dir;
    const std::vector<ArchiveItem> streamed =
        ListTarInStream(Bzip2Of(dir, ReadFile(Fixture(fixture))), Formats::BZip2, kAlways).value();
    ArchiveReader tar(FixtureW(fixture), Formats::Tar);
    ASSERT_EQ(streamed.size(), tar.Items().size());
    for (std::size_t i = 0; i < streamed.size(); ++i) {
      const ArchiveItem& a = streamed[i];
      const ArchiveItem& b = tar.Items()[i];
      EXPECT_EQ(a.index, b.index);
      EXPECT_EQ(a.path, b.path);
      EXPECT_EQ(a.isDir, b.isDir);
      EXPECT_EQ(a.size, b.size);
      EXPECT_EQ(a.special, b.special) << WideToUtf8Lossy(a.path);
    }
  }
}

// The library reads a GNU sparse member through the tar's random access,
// which a stream lacks: the listing leaves such a tar to a read from a file,
// whatever the compressor, rather than hand it on.
TEST(TarStreamListing, ASparseMemberIsLeftToAFile) {
  const struct {
    const char* fixture;
    const InFormat* format;
  } cases[] = {{"sparse.tar.gz", &Formats::GZip}, {"sparse.tar.bz2", &Formats::BZip2},
               {"sparse.tar.xz", &Formats::Xz}, {"sparse.tar.zst", &Formats::Zstd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_FALSE(ListTarInStream(FixtureW(c.fixture), *c.format, kAlways).has_value());
  }
}

// Damage anywhere, in the stream or in the tar it carries, ends in an
// error: never a short listing that looks whole, never a hang.
TEST(TarStreamListing, DamageEndsInAnError) {
  const std::string bz2 = ReadFile(Fixture("x.tar.bz2"));
  const std::string tar = ReadFile(Fixture("x.tar"));
  // The header of the tar's fourth member: its name is changed, so its sum fails.
  std::size_t fourth = std::string::npos;
  for (int n = 0, at = 0; n < 4; ++n) fourth = tar.find("ustar", at), at = static_cast<int>(fourth) + 1;
  ASSERT_NE(fourth, std::string::npos);
  std::string badHeader = tar;
  badHeader[fourth - 257] ^= 0x5A;
  std::string flipped = bz2;
  flipped[flipped.size() / 2] ^= 0x20;

  const struct {
    const char* name;
    std::string bytes;
    bool compress;  // the bytes are a tar to put through bzip2
    std::vector<ErrorCode> codes;
  } cases[] = {
      {"stream cut short", bz2.substr(0, bz2.size() / 2), false, {ErrorCode::ExtractUnexpectedEnd}},
      // The decoder's own verdict: a flipped bit mostly fails the block's
      // checksum, but now and then (the fixture's bytes change with its
      // times) leaves the block's codes running past the stream's end.
      {"stream byte flipped", flipped, false, {ErrorCode::ExtractDataError, ErrorCode::ExtractUnexpectedEnd}},
      {"tar cut short", tar.substr(0, tar.size() / 2), true, {ErrorCode::ExtractDataError}},
      {"tar header damaged midway", badHeader, true, {ErrorCode::ExtractHeadersError}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::wstring path = Utf8ToWideLossy(dir / "x.tar.bz2");
    if (c.compress) path = Bzip2Of(dir, c.bytes);
    else WriteFile(dir / "x.tar.bz2", c.bytes);
    const ErrorCode code = ErrorCodeOf([&] { ListTarInStream(path, Formats::BZip2, kAlways); });
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), code), c.codes.end()) << static_cast<int>(code);
  }
}

// A tar that ends without end-of-archive blocks is whole, streamed or read
// from a file, only when it ends after a whole item: cut inside a header, it
// is damaged either way.
TEST(TarStreamListing, AnEndWithoutEndBlocksIsWholeOnlyAfterAWholeItem) {
  const std::string tar = ReadFile(Fixture("x.tar"));
  const std::size_t second = tar.find("ustar", tar.find("ustar") + 1) - 257;
  const struct {
    const char* name;
    std::string bytes;
    std::optional<ErrorCode> damage;
  } cases[] = {
      {"no end blocks", tar.substr(0, second), std::nullopt},
      {"cut inside a header", tar.substr(0, second + 100), ErrorCode::ExtractUnexpectedEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::wstring stream = Bzip2Of(dir, c.bytes);
    ArchiveReader file(Utf8ToWideLossy(dir / "inner.tar"), Formats::Tar);
    EXPECT_EQ(file.Damage(), c.damage);
    if (c.damage)
      EXPECT_EQ(ErrorCodeOf([&] { ListTarInStream(stream, Formats::BZip2, kAlways); }), *c.damage);
    else
      EXPECT_EQ(ListTarInStream(stream, Formats::BZip2, kAlways).value().size(), file.ItemsCount());
  }
}

// Data that is no tar at all says so, so the caller can take it as one file.
TEST(TarStreamListing, NoTarIsAnOpenFailure) {
  TempFolder dir;
  const std::wstring path = Bzip2Of(dir, ReadFile(Fixture("plain.txt")));
  EXPECT_EQ(ErrorCodeOf([&] { ListTarInStream(path, Formats::BZip2, kAlways); }), ErrorCode::OpenFailed);
}

// A stop at any point of a long stream ends the listing as a cancel, with
// both sides of the pipe woken: the test ends rather than hangs.
TEST(TarStreamListing, StopsWhenAskedAtAnyPoint) {
  for (int stopAt : {1, 2, 5, 20}) {
    SCOPED_TRACE(stopAt);
    std::atomic<int> asked{0};
    const auto keepGoing = [&] { return ++asked < stopAt; };
    EXPECT_EQ(ErrorCodeOf([&] { ListTarInStream(FixtureW("bomb.tar.bz2"), Formats::BZip2, keepGoing); }),
              ErrorCode::Aborted);
  }
  // Unstopped, the same stream lists its one large member.
  const std::vector<ArchiveItem> items = ListTarInStream(FixtureW("bomb.tar.bz2"), Formats::BZip2, kAlways).value();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].size, std::uint64_t{64} << 20);
}

}  // namespace
}  // namespace tw::sevenzip
