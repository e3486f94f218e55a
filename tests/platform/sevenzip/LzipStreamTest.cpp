/*
 * Tests the lzip reader by gathering all the output UnpackLzip passes to its callback into one
 * string. Two lzip files joined end to end must come out as both payloads in order. Damaged,
 * non-lzip, empty, unopenable and cancelled sources must each throw an ArchiveError with the
 * expected code.
 */
#include "platform/sevenzip/LzipStream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/sevenzip/ArchiveError.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"
#include "tests/platform/sevenzip/ErrorCodeOf.h"

namespace tw::sevenzip {
namespace {

using tw::testing::Fixture;
using tw::testing::ReadFile;
using tw::testing::TempFolder;
using tw::testing::WriteFile;

// Appends each piece the sink receives, so the result is the whole output in call order.
std::string Unpacked(const std::string& source, const LzipProgress& progress = {}) {
  std::string data;
  UnpackLzip(source, [&](const char* piece, std::size_t size) { data.append(piece, size); }, progress);
  return data;
}

TEST(LzipStreamTest, UnpacksEveryMemberInOrder) {
  TempFolder work;
  // Two members one after the other, as "cat a.lz b.lz" makes them.
  WriteFile(work / "two.lz", ReadFile(Fixture("plain.txt.lz")) + ReadFile(Fixture("x.tar.lz")));
  EXPECT_EQ(Unpacked(work / "two.lz"), ReadFile(Fixture("plain.txt")) + ReadFile(Fixture("x.tar")));
  // ReadLzipHead is expected to return only the first 512 decoded bytes.
  EXPECT_EQ(ReadLzipHead(Fixture("x.tar.lz"), 512), ReadFile(Fixture("x.tar")).substr(0, 512));
}

// Hostile and broken sources end in their error.
TEST(LzipStreamTest, BrokenSourcesFail) {
  TempFolder work;
  const std::string good = ReadFile(Fixture("x.tar.lz"));
  std::string flipped = good;
  // Inverts 32 bytes in the middle and leaves the header intact, so a data error is expected
  // rather than an open failure.
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 32; ++i) flipped[i] = static_cast<char>(~flipped[i]);
  const struct {
    const char* name;
    std::string bytes;
    ErrorCode code;
  } cases[] = {
      {"truncated.lz", good.substr(0, good.size() / 2), ErrorCode::ExtractUnexpectedEnd},
      {"flipped.lz", flipped, ErrorCode::ExtractDataError},
      {"text.lz", "this is no lzip file", ErrorCode::OpenFailed},
      {"empty.lz", "", ErrorCode::ExtractUnexpectedEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(work / c.name, c.bytes);
    EXPECT_EQ(ErrorCodeOf([&] { Unpacked(work / c.name); }), c.code);
  }
  // A FIFO is not a regular file: unpacking must fail with CannotOpenFile, and ReadLzipHead must
  // give an empty string.
  ASSERT_EQ(0, mkfifo((work / "pipe.lz").c_str(), 0600));
  EXPECT_EQ(ErrorCodeOf([&] { Unpacked(work / "pipe.lz"); }), ErrorCode::CannotOpenFile);
  EXPECT_EQ(ReadLzipHead(work / "pipe.lz", 512), "");
  // The progress callback returns true only on its first call (asked becomes 1, and 1 < 2), so the
  // second call stops the unpack with Aborted.
  int asked = 0;
  EXPECT_EQ(ErrorCodeOf([&] { Unpacked(Fixture("x.tar.lz"), [&](std::uint64_t, std::uint64_t) { return ++asked < 2; }); }),
            ErrorCode::Aborted);
}

}  // namespace
}  // namespace tw::sevenzip
