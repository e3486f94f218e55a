#pragma once
// One entry of an archive listing: a real item, a folder the listing implies,
// or the go-up row of a browsed folder.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::archive {

struct ArchiveEntry {
  std::uint32_t index = 0;
  std::wstring name;
  std::wstring extension;
  std::wstring folder;  // holding folder, backslash-separated, ending with one; "\" at the top
  std::wstring path;    // own path, backslash-separated; a folder's ends with a backslash
  bool isDir = false;
  std::uint64_t size = 0;
  std::uint64_t packSize = 0;
  std::int64_t time = 0;  // seconds since 1970 UTC
  bool encrypted = false;
  std::uint32_t crc = 0;
  ArchiveEntry* parent = nullptr;
  std::vector<ArchiveEntry*> children;
  bool goUp = false;
};

}  // namespace tw::archive
