/*
 * Tests archive-format detection. CArchiveTypeDetector is checked on marks at a stream's start or
 * at fixed offsets, and DetectArchiveFormat on fixtures and made-up files in each mode.
 * ExtractionFormat is checked on its choice between LZMA and lzip, and ResolveFirstVolume on
 * finding a volume set's first part.
 */
#include "app/archive/ArchiveFormatDetect.h"

#include <sstream>

#include <gtest/gtest.h>

#include "app/archive/CArchiveTypeDetector.h"
#include "platform/base/TextCodec.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;

namespace {

namespace F = tw::sevenzip::Formats;
using tw::testing::FixtureW;
using tw::testing::TempFolder;
using tw::testing::WriteFile;

// Runs the detector on an in-memory copy of the bytes. The type string stays empty when no
// signature matches.
std::wstring TypeOf(const std::string& bytes) {
  std::istringstream stream(bytes);
  std::wstring type;
  CArchiveTypeDetector().DetectStream(stream, type);
  return type;
}

// Fills size bytes with a nonzero filler, writes head at the start, then mark at offset at. For
// example, Padded("", 1024, 257, "ustar") is 1024 filler bytes with "ustar" at bytes 257 to 261.
std::string Padded(std::string head, std::size_t size, std::size_t at = 0, const std::string& mark = "") {
  std::string bytes(size, '\x11');
  bytes.replace(0, head.size(), head);
  if (!mark.empty()) bytes.replace(at, mark.size(), mark);
  return bytes;
}

// The Rar and Rar5 rows differ only in their seventh byte. The second Lzma row changes one byte
// and must match nothing. "hello" and the empty stream must also yield no type.
TEST(ArchiveTypeDetectorTest, BytePrefixesNameTheirType) {
  const struct {
    std::string bytes;
    const wchar_t* type;
  } cases[] = {
      {std::string("PK\x03\x04", 4) + std::string(60, 'x'), L"Zip"},
      {std::string("Rar!\x1A\x07\x00\x00", 8) + "xx", L"Rar"},
      {std::string("Rar!\x1A\x07\x01\x00", 8) + "xx", L"Rar5"},
      {std::string("\x5D\x00\x00\x80\x00\x00\x00\x00", 8), L"Lzma"},
      {std::string("\x5D\x01\x00\x80\x00\x00\x00\x00", 8), L""},
      {std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), L"7Zip"},
      {std::string("Cr24\x03\x00\x00\x00", 8), L"Crx"},
      {std::string("conectix", 8), L"Vhd"},
      {"MZ" + std::string(600, '\0'), L"Pe"},
      {std::string("BZh", 3), L"BZip2"},
      {"hello", L""},
      {"", L""},
  };
  // The failing case is identified by its size, since the bytes may not print.
  for (const auto& c : cases) EXPECT_EQ(TypeOf(c.bytes), c.type) << c.bytes.size();
}

TEST(ArchiveTypeDetectorTest, OffsetSignaturesAndOpticalDiscs) {
  // Each of these marks sits at an offset inside filler, with nothing at the start.
  EXPECT_EQ(TypeOf(Padded("", 1024, 257, "ustar")), L"Tar");
  EXPECT_EQ(TypeOf(Padded("", 2048, 1080, "\x53\xEF")), L"Ext");
  EXPECT_EQ(TypeOf(Padded("", 2048, 510, "\x55\xAA")), L"Fat");
  // The GPT row reads past the end of a 512-byte image, so "Fat" is not tried.
  EXPECT_EQ(TypeOf(Padded("", 512, 510, "\x55\xAA")), L"");
  // A 70000-byte image with only "CD001" at 32769 is Iso. Adding "NSR0" further in makes it Udf,
  // so the Udf check wins once its mark is present.
  std::string iso = Padded("", 70000, 32769, "CD001");
  EXPECT_EQ(TypeOf(iso), L"Iso");
  iso.replace(34817 + 3 * 2048, 4, "NSR0");
  EXPECT_EQ(TypeOf(iso), L"Udf");
}

// After a successful match the read position is back at 0, so the caller can read the archive from
// its start.
TEST(ArchiveTypeDetectorTest, StreamIsLeftAtTheStart) {
  std::istringstream stream(std::string("PK\x03\x04zzzz", 8));
  std::wstring type;
  EXPECT_TRUE(CArchiveTypeDetector().DetectStream(stream, type));
  EXPECT_EQ(stream.tellg(), 0);
}

// In ContentOnly mode the name plays no part: x.crx and doc.docx must come out as Zip, and
// vol.7z.001 as SevenZip.
TEST(DetectArchiveFormatTest, EveryFixtureByContent) {
  const struct {
    const char* fixture;
    const BitInFormat* format;
  } cases[] = {
      {"x.zip", &F::Zip},         {"x.7z", &F::SevenZip},   {"x.tar", &F::Tar},     {"x.tar.gz", &F::GZip},
      {"x.tar.bz2", &F::BZip2},   {"x.tar.xz", &F::Xz},     {"plain.txt.Z", &F::Z}, {"plain.txt.lzma", &F::Lzma},
      {"x.cpio", &F::Cpio},       {"x.arj", &F::Arj},       {"x.cab", &F::Cab},     {"x.wim", &F::Wim},
      {"x.iso", &F::Iso},         {"x.udf.iso", &F::Udf},   {"x.squashfs", &F::SquashFS},
      {"x.ext", &F::Ext},         {"x.fat", &F::Fat},       {"x.qcow2", &F::QCow},  {"x.vmdk", &F::VMDK},
      {"x.vhd", &F::Vhd},         {"stored.rar", &F::Rar},  {"x.crx", &F::Zip},     {"doc.docx", &F::Zip},
      {"vol.7z.001", &F::SevenZip}, {"x.tar.zst", &F::Zstd}, {"x.tar.lz", &F::Lzip},
  };
  for (const auto& c : cases) {
    const BitInFormat* found = DetectArchiveFormat(FixtureW(c.fixture), ContentOnly, false);
    ASSERT_NE(found, nullptr) << c.fixture;
    // Formats are compared by Id.
    EXPECT_EQ(found->Id(), c.format->Id()) << c.fixture;
  }
}

TEST(DetectArchiveFormatTest, ModesCombineContentAndExtension) {
  TempFolder work;
  WriteFile(work / "notes.zip", "plain text");
  WriteFile(work / "pack.7z.002", "middle of a volume set");
  WriteFile(work / "data.bin", std::string("PK\x03\x04", 4));
  WriteFile(work / "dot.", "x");
  auto detect = [&](const char* name, int mode, bool prefer) {
    return DetectArchiveFormat(tw::Utf8ToWideLossy(work / name), mode, prefer);
  };
  // The content is text, so only the ".zip" fallback of ContentThenExtension names Zip;
  // ContentOnly finds nothing.
  EXPECT_EQ(detect("notes.zip", ContentThenExtension, false), &F::Zip);
  EXPECT_EQ(detect("notes.zip", ContentOnly, false), nullptr);
  // Zip content wins under ContentThenExtension. "bin" names no format, so ExtensionOnly gives
  // null.
  EXPECT_EQ(detect("data.bin", ContentThenExtension, false), &F::Zip);
  EXPECT_EQ(detect("data.bin", ExtensionOnly, false), nullptr);
  // A middle volume is Split only when the extension alone is asked for.
  EXPECT_EQ(detect("pack.7z.002", ContentThenExtension, false), nullptr);
  EXPECT_EQ(detect("pack.7z.002", ExtensionOnly, false), &F::Split);
  // Only three digits number a volume.
  EXPECT_EQ(detect("dot.", ExtensionOnly, false), nullptr);
  EXPECT_EQ(detect("backup.2023", ExtensionOnly, false), nullptr);
  EXPECT_EQ(detect("take.12", ExtensionOnly, false), nullptr);
  // The mode value 7 must also give Split here.
  EXPECT_EQ(detect("pack.7z.002", 7, false), &F::Split);
  const std::wstring first = FixtureW("vol.7z.001");
  EXPECT_EQ(DetectArchiveFormat(first, ContentThenExtension, false), &F::Split);
  // With the last flag true, the first volume's 7z content is preferred over Split.
  EXPECT_EQ(DetectArchiveFormat(first, ContentThenExtension, true), &F::SevenZip);
  // The dot belongs to a folder name, so there is no extension, and the file does not exist.
  EXPECT_EQ(DetectArchiveFormat(L"/nonexistent/a.b/file", ContentThenExtension, false), nullptr);
  // Type names match regardless of letter case.
  EXPECT_EQ(FormatFromTypeName(L"SQUASHFS"), &F::SquashFS);
  EXPECT_EQ(FormatFromTypeName(L"nothing"), nullptr);
}

// The LZMA family's names serve both its file forms: the lzip mark decides,
// whatever the name; a stream without it is raw LZMA.
TEST(ExtractionFormatTest, LzmaFamilyNamesAreDecidedByTheLzipMark) {
  const struct {
    const char* fixture;
    const BitInFormat* format;
  } cases[] = {{"x.tlz", &F::Lzip},          {"alone.tlz", &F::Lzma},    {"plain.txt.lz", &F::Lzip},
               {"alone.txt.lz", &F::Lzma},   {"plain.txt.lzma", &F::Lzma}, {"lzipped.tar.lzma", &F::Lzip}};
  for (const auto& c : cases) {
    std::wstring path = FixtureW(c.fixture);
    const BitInFormat* format = ExtractionFormat(path);
    ASSERT_NE(format, nullptr) << c.fixture;
    // Formats are compared by Name.
    EXPECT_EQ(format->Name(), c.format->Name()) << c.fixture;
  }
}

TEST(ResolveFirstVolumeTest, FindsTheFirstVolumeWhenPresent) {
  // A later volume resolves to ".001" and the first resolves to itself. A non-volume or a missing
  // set gives an empty string.
  EXPECT_EQ(ResolveFirstVolume(FixtureW("vol.7z.003")), FixtureW("vol.7z.001"));
  EXPECT_EQ(ResolveFirstVolume(FixtureW("vol.7z.001")), FixtureW("vol.7z.001"));
  EXPECT_EQ(ResolveFirstVolume(FixtureW("x.rar")), L"");
  EXPECT_EQ(ResolveFirstVolume(L"/nonexistent/x.7z.005"), L"");
  // An unrelated "backup.001" never stands in for "backup.2023".
  TempFolder work;
  WriteFile(work / "backup.001", "another set");
  WriteFile(work / "backup.2023", "this year's");
  EXPECT_EQ(ResolveFirstVolume(tw::Utf8ToWideLossy(work / "backup.2023")), L"");
}

}  // namespace
