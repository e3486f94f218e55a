/*
 * Holds the fixed list of archive extensions and tests a name against it by exact, case-sensitive
 * lookup.
 */
#include "app/core/files/ArchiveExtensions.h"

#include <set>

namespace tw::core {

const std::vector<std::wstring>& ArchiveExtensions() {
  static const std::vector<std::wstring> list = {
      L"zip",  L"rar",  L"7z",    L"tar",    L"wim",  L"bz2",  L"gz",   L"xz",   L"apfs", L"ar",  L"arj",
      L"cab",  L"cpio", L"cramfs", L"dmg",   L"ext",  L"fat",  L"gpt",  L"hfs",  L"ihex", L"iso", L"lzh",
      L"lzma", L"mbr",  L"nsis",  L"ntfs",   L"qcow2", L"rpm", L"squashfs", L"udf", L"uefi", L"vdi", L"vhd",
      L"vhdx", L"vmdk", L"xar",   L"z",      L"jar",  L"001",  L"z01",  L"crx",
      L"tgz",  L"tbz2", L"txz",   L"tzst",   L"tlz",  L"zst",  L"lz"};
  return list;
}

bool IsArchiveExtension(std::wstring_view extension) {
  // Built once from the list on first use; std::less<> lets a string_view be looked up without
  // making a wstring.
  static const std::set<std::wstring, std::less<>> set(ArchiveExtensions().begin(), ArchiveExtensions().end());
  return set.contains(extension);
}

}  // namespace tw::core
