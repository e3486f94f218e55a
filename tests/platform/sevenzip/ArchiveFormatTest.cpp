/*
 * Checks how FormatByExtension maps a bare extension, without its dot, to a registered InFormat,
 * comparing the result by Id. It also checks that the table from AllFormats marks exactly seven
 * formats writable, the same seven the compressor tests write.
 */
#include "platform/sevenzip/ArchiveFormat.h"

#include <gtest/gtest.h>

namespace tw::sevenzip {
namespace {

TEST(ArchiveFormatTest, ExtensionLookupSettlesSharedExtensions) {
  // Extensions that several formats could claim are settled here, for example z01 and crx going to
  // Zip and ar to Deb.
  const struct {
    const wchar_t* extension;
    const InFormat* format;
  } cases[] = {
      {L"001", &Formats::Split}, {L"crx", &Formats::Zip},  {L"jar", &Formats::Zip},   {L"iso", &Formats::Iso},
      {L"rar", &Formats::Rar},   {L"udf", &Formats::Udf},  {L"gz", &Formats::GZip},   {L"7z", &Formats::SevenZip},
      {L"z01", &Formats::Zip},   {L"ar", &Formats::Deb},   {L"mbr", &Formats::Mbr},   {L"dmg", &Formats::Dmg},
      {L"qcow2", &Formats::QCow}, {L"z", &Formats::Z},     {L"lzma", &Formats::Lzma}, {L"gpt", &Formats::GPT},
  };
  for (const auto& c : cases) {
    const InFormat* found = FormatByExtension(c.extension);
    ASSERT_NE(found, nullptr) << c.extension;
    EXPECT_EQ(found->Id(), c.format->Id()) << c.extension;
  }
}

TEST(ArchiveFormatTest, UnknownAndOtherNumberedExtensionsHaveNoFormat) {
  // Only 001 names a split archive, so other numbers find nothing; the lookup is case-sensitive,
  // so ZIP fails, and neither an empty nor a path-like string has a format.
  for (const wchar_t* extension : {L"002", L"013", L"", L"txt", L"ZIP", L"b\\file"})
    EXPECT_EQ(FormatByExtension(extension), nullptr) << extension;
}

TEST(ArchiveFormatTest, EveryArchiveExtensionHasAFormat) {
  for (const wchar_t* extension :
       {L"zip", L"rar", L"7z", L"tar", L"wim", L"bz2", L"gz", L"xz", L"apfs", L"ar", L"arj", L"cab", L"cpio", L"cramfs",
        L"dmg", L"ext", L"fat", L"gpt", L"hfs", L"ihex", L"iso", L"lzh", L"lzma", L"mbr", L"nsis", L"ntfs", L"qcow2",
        L"rpm", L"squashfs", L"udf", L"uefi", L"vdi", L"vhd", L"vhdx", L"vmdk", L"xar", L"z", L"jar", L"001", L"z01",
        L"crx"})
    EXPECT_NE(FormatByExtension(extension), nullptr) << extension;
}

TEST(ArchiveFormatTest, OnlyTheSevenWriteFormatsAreWritable) {
  std::size_t count = 0;
  // AllFormats returns the table and writes its length into count.
  const InFormat* const* all = AllFormats(count);
  int writable = 0;
  for (std::size_t i = 0; i < count; ++i) writable += all[i]->Writable() ? 1 : 0;
  EXPECT_EQ(writable, 7);
}

}  // namespace
}  // namespace tw::sevenzip
