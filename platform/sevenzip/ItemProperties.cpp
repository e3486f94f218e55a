/*
 * Turns the library's per-item properties into an ArchiveItem plus extra details: mode, times,
 * sparse data and the kind of item. Each property is read through Get, so one the handler lacks or
 * refuses falls back to a default. Later sources override earlier ones: stored zip names and tar
 * sparse names replace the path, modes and link properties set the kind, and tar header letters
 * override both.
 */
#include "platform/sevenzip/ItemProperties.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/library/PropVariant.h"

namespace tw::sevenzip {

namespace {
// When this bit of the Windows attributes is set, the upper 16 bits are read as a POSIX mode.
constexpr std::uint32_t kWindowsUnixExtension = 0x8000;
constexpr std::uint32_t kWindowsDirectory = 0x10;

// Any answer but S_OK clears value, so the optional accessors come back empty and value_or
// supplies the default. One PropVariant is reused for every property.
PropVariant& Get(abi::IInArchive* archive, std::uint32_t index, abi::PROPID id, PropVariant& value) {
  if (archive->GetProperty(index, id, value.Out()) != abi::kOk) value.Clear();
  return value;
}
}  // namespace

// FILETIME counts 100 ns ticks from 1601, and 11644473600 seconds separate that from 1970. Ticks
// 116444736012345678 give 11644473601 - 11644473600 = 1 second.
std::int64_t FileTimeToUnixSeconds(abi::FILETIME time) {
  // Divided before the epoch moves, so no stored value overflows.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.high) << 32) | time.low;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

ItemDetails ReadItemDetails(abi::IInArchive* archive, std::uint32_t index, const ItemReadOptions& options) {
  const ZipStoredNames* zipNames = options.zipNames;
  ItemDetails d;
  ArchiveItem& item = d.item;
  item.index = index;
  PropVariant v;
  item.path = Get(archive, index, abi::kpidPath, v).String().value_or(L"");
  const bool recoded = zipNames && zipNames->Size() > 0;
  if (recoded) item.path = zipNames->NameOf(index, item.path);
  item.isDir = Get(archive, index, abi::kpidIsDir, v).Bool().value_or(false);
  // The library leaves a tar's sparse records in the item's comment.
  if (options.tar && !item.isDir) d.sparse = ParsePaxSparse(Get(archive, index, abi::kpidComment, v).String().value_or(L""));
  const bool realName = d.sparse && !d.sparse->name.empty();
  if (realName) item.path = d.sparse->name;
  // The library's name is used only when the path came straight from it. Otherwise the name is the
  // last path part after trailing separators are dropped, so "dir/sub/" gives "sub".
  if (auto name = Get(archive, index, abi::kpidName, v).String(); name && !name->empty() && !recoded && !realName) {
    item.name = *name;
  } else {
    std::wstring trimmed = item.path;
    while (!trimmed.empty() && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
    const std::size_t cut = trimmed.find_last_of(L"/\\");
    item.name = cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);
  }
  if (auto size = Get(archive, index, abi::kpidSize, v).UInt()) {
    item.size = *size;
    d.hasSize = true;
  }
  // A sparse record's real size wins over the listed size.
  if (d.sparse && d.sparse->realSize) {
    item.size = *d.sparse->realSize;
    d.hasSize = true;
  }
  item.packSize = Get(archive, index, abi::kpidPackSize, v).UInt().value_or(0);
  item.encrypted = Get(archive, index, abi::kpidEncrypted, v).Bool().value_or(false);
  item.crc = static_cast<std::uint32_t>(Get(archive, index, abi::kpidCRC, v).UInt().value_or(0));
  if (auto time = Get(archive, index, abi::kpidMTime, v).FileTime()) {
    d.mtimeSeconds = FileTimeToUnixSeconds(*time);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time->high) << 32) | time->low;
    // A sub-second part is kept only for times from 1970 on. Ticks 116444736012345678 keep 2345678
    // ticks, which is 234567800 ns; earlier times get 0.
    d.mtimeNanoseconds = ticks >= 116444736000000000ULL ? static_cast<std::int64_t>(ticks % 10000000ULL) * 100 : 0;
    item.lastWriteTime = std::chrono::sys_seconds(std::chrono::seconds(*d.mtimeSeconds));
  } else {
    item.lastWriteTime = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  }
  if (auto mode = Get(archive, index, abi::kpidPosixAttrib, v).UInt()) {
    d.posixMode = static_cast<unsigned>(*mode);
  } else if (auto attrib = Get(archive, index, abi::kpidAttrib, v).UInt()) {
    if (*attrib & kWindowsUnixExtension) d.posixMode = static_cast<unsigned>(*attrib >> 16);
    if (*attrib & kWindowsDirectory) item.isDir = true;
  }
  if (d.posixMode) {
    const unsigned type = *d.posixMode & S_IFMT;
    if (type == S_IFDIR) item.isDir = true;
    if (type == S_IFLNK) d.kind = ItemKind::SymLink;
    else if (type != 0 && type != S_IFREG && type != S_IFDIR) d.kind = ItemKind::Device;
  }
  if (auto link = Get(archive, index, abi::kpidSymLink, v).String(); link && !link->empty()) d.kind = ItemKind::SymLink;
  // Checked after the symlink property, so an item with both ends as a hard link and keeps its
  // target.
  if (auto link = Get(archive, index, abi::kpidHardLink, v).String(); link && !link->empty()) {
    d.kind = ItemKind::HardLink;
    d.linkTarget = *link;
  }
  // The tar handler lists a header by its type letter first; Solaris ACL and
  // extended-attribute headers and volume labels describe other items.
  if (options.tar) {
    const std::wstring characts = Get(archive, index, abi::kpidCharacts, v).String().value_or(L"");
    // The first character counts as the type letter only when it stands alone or is followed by a
    // space.
    if (characts.size() >= 1 && (characts.size() == 1 || characts[1] == L' ')) d.tarType = characts[0];
    if (d.tarType && std::wstring_view(L"AEXV").find(d.tarType) != std::wstring_view::npos)
      d.kind = ItemKind::Metadata;
    item.volumeLabel = d.tarType == L'V';
  }
  d.special = d.kind != ItemKind::Regular;
  item.special = d.special;
  if (!item.isDir) {
    // Directories get no extension. ".bashrc" gives "bashrc", and "a.tar.gz" gives "gz".
    const std::size_t dot = item.name.rfind(L'.');
    if (dot != std::wstring::npos) item.extension = item.name.substr(dot + 1);
  }
  return d;
}

}  // namespace tw::sevenzip
