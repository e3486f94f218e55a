#pragma once
// The archive formats of the 7-Zip library by their format id (the byte of
// the handler's class id), and the lookup of a format by file extension.
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::sevenzip {

class InFormat {
 public:
  constexpr InFormat(std::uint8_t id, std::wstring_view name, bool writable)
      : id_(id), name_(name), writable_(writable) {}
  constexpr std::uint8_t Id() const { return id_; }
  constexpr std::wstring_view Name() const { return name_; }
  // The library can create archives of this format.
  constexpr bool Writable() const { return writable_; }
  constexpr bool operator==(const InFormat& o) const { return id_ == o.id_; }

 private:
  std::uint8_t id_;
  std::wstring_view name_;
  bool writable_;
};

namespace Formats {
// Automatic detection: the reader tries the library's formats in turn.
inline constexpr InFormat Auto{0x00, L"Auto", false};
inline constexpr InFormat Zip{0x01, L"Zip", true};
inline constexpr InFormat BZip2{0x02, L"BZip2", true};
inline constexpr InFormat Rar{0x03, L"Rar", false};
inline constexpr InFormat Arj{0x04, L"Arj", false};
inline constexpr InFormat Z{0x05, L"Z", false};
inline constexpr InFormat Lzh{0x06, L"Lzh", false};
inline constexpr InFormat SevenZip{0x07, L"SevenZip", true};
inline constexpr InFormat Cab{0x08, L"Cab", false};
inline constexpr InFormat Nsis{0x09, L"Nsis", false};
inline constexpr InFormat Lzma{0x0A, L"Lzma", false};
inline constexpr InFormat Lzma86{0x0B, L"Lzma86", false};
inline constexpr InFormat Xz{0x0C, L"Xz", true};
inline constexpr InFormat Ppmd{0x0D, L"Ppmd", false};
inline constexpr InFormat Zstd{0x0E, L"Zstd", false};
inline constexpr InFormat APFS{0xC3, L"APFS", false};
inline constexpr InFormat Vhdx{0xC4, L"Vhdx", false};
inline constexpr InFormat Ext{0xC7, L"Ext", false};
inline constexpr InFormat VMDK{0xC8, L"VMDK", false};
inline constexpr InFormat VDI{0xC9, L"VDI", false};
inline constexpr InFormat QCow{0xCA, L"QCow", false};
inline constexpr InFormat GPT{0xCB, L"GPT", false};
inline constexpr InFormat Rar5{0xCC, L"Rar5", false};
inline constexpr InFormat IHex{0xCD, L"IHex", false};
inline constexpr InFormat TE{0xCF, L"TE", false};
inline constexpr InFormat Uefi{0xD1, L"Uefi", false};
inline constexpr InFormat SquashFS{0xD2, L"SquashFS", false};
inline constexpr InFormat CramFS{0xD3, L"CramFS", false};
inline constexpr InFormat APM{0xD4, L"APM", false};
inline constexpr InFormat Mslz{0xD5, L"Mslz", false};
inline constexpr InFormat Flv{0xD6, L"Flv", false};
inline constexpr InFormat Swf{0xD7, L"Swf", false};
inline constexpr InFormat Swfc{0xD8, L"Swfc", false};
inline constexpr InFormat Ntfs{0xD9, L"Ntfs", false};
inline constexpr InFormat Fat{0xDA, L"Fat", false};
inline constexpr InFormat Mbr{0xDB, L"Mbr", false};
inline constexpr InFormat Vhd{0xDC, L"Vhd", false};
inline constexpr InFormat Pe{0xDD, L"Pe", false};
inline constexpr InFormat Elf{0xDE, L"Elf", false};
inline constexpr InFormat Macho{0xDF, L"Macho", false};
inline constexpr InFormat Udf{0xE0, L"Udf", false};
inline constexpr InFormat Xar{0xE1, L"Xar", false};
inline constexpr InFormat Mub{0xE2, L"Mub", false};
inline constexpr InFormat Hfs{0xE3, L"Hfs", false};
inline constexpr InFormat Dmg{0xE4, L"Dmg", false};
inline constexpr InFormat Compound{0xE5, L"Compound", false};
inline constexpr InFormat Wim{0xE6, L"Wim", true};
inline constexpr InFormat Iso{0xE7, L"Iso", false};
inline constexpr InFormat Chm{0xE9, L"Chm", false};
inline constexpr InFormat Split{0xEA, L"Split", false};
inline constexpr InFormat Rpm{0xEB, L"Rpm", false};
inline constexpr InFormat Deb{0xEC, L"Deb", false};
inline constexpr InFormat Cpio{0xED, L"Cpio", false};
inline constexpr InFormat Tar{0xEE, L"Tar", true};
inline constexpr InFormat GZip{0xEF, L"GZip", true};
// Not a handler of the library, which has none for lzip: LzipStream reads
// it, and the library refuses the id. Kept out of automatic detection.
inline constexpr InFormat Lzip{0xFF, L"Lzip", false};
}  // namespace Formats

// The format that opens files of a lower-case extension without its dot, or
// null. "001" gives Split (no other all-digit extension does); an extension
// claimed by several formats gives the one a person means by it (iso: Iso,
// rar: Rar, img: none). "crx" opens as zip.
const InFormat* FormatByExtension(const std::wstring& extension);

// Every format of the table (Auto excluded), for automatic detection.
const InFormat* const* AllFormats(std::size_t& count);

}  // namespace tw::sevenzip
