/*
 * Resolves a file extension to one of the Formats objects, and gives the order in which automatic
 * detection tries formats. Both are compile-time arrays of pointers to the inline constexpr format
 * objects, so every returned pointer stays valid for the whole program. FormatByExtension runs a
 * binary search over the extension table, which only works while that table stays sorted. A
 * static_assert checks the order at compile time, so an edit that breaks it fails the build
 * instead of silently missing lookups.
 */
#include "platform/sevenzip/ArchiveFormat.h"

#include <array>
#include <utility>

namespace tw::sevenzip {

namespace {

// Several rows may point at the same format (bz2, bzip2, tbz and tbz2 all give BZip2), but each
// extension appears only once.
struct ExtensionRow {
  std::wstring_view extension;
  const InFormat* format;
};

// Sorted by extension for a binary search.
constexpr std::array kExtensions{
    ExtensionRow{L"001", &Formats::Split},     ExtensionRow{L"7z", &Formats::SevenZip},
    ExtensionRow{L"a", &Formats::Deb},         ExtensionRow{L"apfs", &Formats::APFS},
    ExtensionRow{L"apm", &Formats::APM},       ExtensionRow{L"ar", &Formats::Deb},
    ExtensionRow{L"arj", &Formats::Arj},       ExtensionRow{L"bz2", &Formats::BZip2},
    ExtensionRow{L"bzip2", &Formats::BZip2},   ExtensionRow{L"cab", &Formats::Cab},
    ExtensionRow{L"chm", &Formats::Chm},       ExtensionRow{L"cpio", &Formats::Cpio},
    ExtensionRow{L"cramfs", &Formats::CramFS}, ExtensionRow{L"crx", &Formats::Zip},
    ExtensionRow{L"deb", &Formats::Deb},       ExtensionRow{L"dmg", &Formats::Dmg},
    ExtensionRow{L"docx", &Formats::Zip},      ExtensionRow{L"elf", &Formats::Elf},
    ExtensionRow{L"epub", &Formats::Zip},      ExtensionRow{L"ext", &Formats::Ext},
    ExtensionRow{L"ext2", &Formats::Ext},      ExtensionRow{L"ext3", &Formats::Ext},
    ExtensionRow{L"ext4", &Formats::Ext},      ExtensionRow{L"fat", &Formats::Fat},
    ExtensionRow{L"flv", &Formats::Flv},       ExtensionRow{L"gpt", &Formats::GPT},
    ExtensionRow{L"gz", &Formats::GZip},       ExtensionRow{L"gzip", &Formats::GZip},
    ExtensionRow{L"hfs", &Formats::Hfs},       ExtensionRow{L"hfsx", &Formats::Hfs},
    ExtensionRow{L"ihex", &Formats::IHex},     ExtensionRow{L"iso", &Formats::Iso},
    ExtensionRow{L"jar", &Formats::Zip},       ExtensionRow{L"lha", &Formats::Lzh},
    ExtensionRow{L"lz", &Formats::Lzip},       ExtensionRow{L"lzh", &Formats::Lzh},
    ExtensionRow{L"lzma", &Formats::Lzma},
    ExtensionRow{L"lzma86", &Formats::Lzma86}, ExtensionRow{L"macho", &Formats::Macho},
    ExtensionRow{L"mbr", &Formats::Mbr},       ExtensionRow{L"msi", &Formats::Compound},
    ExtensionRow{L"mslz", &Formats::Mslz},     ExtensionRow{L"mub", &Formats::Mub},
    ExtensionRow{L"nsis", &Formats::Nsis},     ExtensionRow{L"ntfs", &Formats::Ntfs},
    ExtensionRow{L"odt", &Formats::Zip},       ExtensionRow{L"pkg", &Formats::Xar},
    ExtensionRow{L"pmd", &Formats::Ppmd},      ExtensionRow{L"pptx", &Formats::Zip},
    ExtensionRow{L"qcow", &Formats::QCow},     ExtensionRow{L"qcow2", &Formats::QCow},
    ExtensionRow{L"rar", &Formats::Rar},       ExtensionRow{L"rpm", &Formats::Rpm},
    ExtensionRow{L"squashfs", &Formats::SquashFS}, ExtensionRow{L"swf", &Formats::Swf},
    ExtensionRow{L"tar", &Formats::Tar},       ExtensionRow{L"taz", &Formats::Z},
    ExtensionRow{L"tbz", &Formats::BZip2},     ExtensionRow{L"tbz2", &Formats::BZip2},
    ExtensionRow{L"te", &Formats::TE},         ExtensionRow{L"tgz", &Formats::GZip},
    ExtensionRow{L"tlz", &Formats::Lzip},      ExtensionRow{L"txz", &Formats::Xz},
    ExtensionRow{L"tzst", &Formats::Zstd},     ExtensionRow{L"udf", &Formats::Udf},
    ExtensionRow{L"uefi", &Formats::Uefi},     ExtensionRow{L"vdi", &Formats::VDI},
    ExtensionRow{L"vhd", &Formats::Vhd},       ExtensionRow{L"vhdx", &Formats::Vhdx},
    ExtensionRow{L"vmdk", &Formats::VMDK},     ExtensionRow{L"wim", &Formats::Wim},
    ExtensionRow{L"xar", &Formats::Xar},       ExtensionRow{L"xlsx", &Formats::Zip},
    ExtensionRow{L"xz", &Formats::Xz},         ExtensionRow{L"z", &Formats::Z},
    ExtensionRow{L"z01", &Formats::Zip},       ExtensionRow{L"zip", &Formats::Zip},
    ExtensionRow{L"zipx", &Formats::Zip},      ExtensionRow{L"zst", &Formats::Zstd},
};

// Uses strict less-than between neighbours, so a duplicated extension fails as well as a misplaced
// one. wstring_view compares code units, so the all-digit "001" sorts before every letter.
constexpr bool IsSorted() {
  for (std::size_t i = 1; i < kExtensions.size(); ++i)
    if (!(kExtensions[i - 1].extension < kExtensions[i].extension)) return false;
  return true;
}
static_assert(IsSorted(), "extension table must stay sorted");

// Formats in the order automatic detection tries them: the optical-disc
// formats first (an iso image may also carry other signatures), then the
// rest in table order.
constexpr std::array kAll{
    &Formats::Iso,    &Formats::Udf,     &Formats::Zip,    &Formats::SevenZip, &Formats::Rar5,
    &Formats::Rar,    &Formats::BZip2,   &Formats::GZip,   &Formats::Xz,       &Formats::Zstd,
    &Formats::Tar,
    &Formats::Wim,    &Formats::Cab,     &Formats::Arj,    &Formats::Z,        &Formats::Lzh,
    &Formats::Cpio,   &Formats::Rpm,     &Formats::Deb,    &Formats::Xar,      &Formats::Chm,
    &Formats::Nsis,   &Formats::SquashFS, &Formats::CramFS, &Formats::Ext,     &Formats::Fat,
    &Formats::Ntfs,   &Formats::Hfs,     &Formats::APFS,   &Formats::Dmg,      &Formats::Vhd,
    &Formats::Vhdx,   &Formats::VMDK,    &Formats::VDI,    &Formats::QCow,     &Formats::GPT,
    &Formats::Mbr,    &Formats::APM,     &Formats::Compound, &Formats::Elf,    &Formats::Pe,
    &Formats::Macho,  &Formats::Mub,     &Formats::TE,     &Formats::Flv,      &Formats::Swf,
    &Formats::Swfc,   &Formats::Mslz,    &Formats::Ppmd,   &Formats::Lzma86,   &Formats::Lzma,
    &Formats::IHex,   &Formats::Uefi,    &Formats::Split,
};

}  // namespace

// A lower-bound binary search: lo ends at the first row whose extension is not less than the key.
// The match is exact and case-sensitive, so callers must pass the extension already lower-cased.
// For "zip" the search lands on the "zip" row rather than "zipx" or "zst", because "zip" sorts
// before both.
const InFormat* FormatByExtension(const std::wstring& extension) {
  std::size_t lo = 0, hi = kExtensions.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kExtensions[mid].extension < extension)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo equals the table size when the key sorts after every row (for example "zzz"), so it is
  // checked before the row is read. A lower-bound row with a different extension means no match.
  if (lo < kExtensions.size() && kExtensions[lo].extension == extension) return kExtensions[lo].format;
  return nullptr;
}

// count receives the number of entries, and the returned pointer points into a static array that
// never needs freeing. Auto and Lzip are absent, and Rar5 is tried even though no extension row
// names it. Split is the last entry, so a file is taken as a lone split volume only after every
// other format failed to open it.
const InFormat* const* AllFormats(std::size_t& count) {
  count = kAll.size();
  return kAll.data();
}

}  // namespace tw::sevenzip
