#pragma once
// Files with holes that a pax tar stores in GNU's sparse forms, which the
// library lists as plain files of their data blocks: 0.0 and 0.1 keep the
// map of data blocks in the item's pax records (GNU.sparse.size, numblocks,
// offset/numbytes or map, name), 1.0 (GNU tar's default, bsdtar's only
// form) keeps the real name and size there (GNU.sparse.major/minor, name,
// realsize) and the map at the start of the data, as decimal lines padded
// to 512 bytes. The item is listed and written as the real file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sevenzip/ArchiveError.h"

namespace tw::sevenzip {

class SafeFile;

struct SparseBlock {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct PaxSparse {
  std::wstring name;                     // the real path, when the records give one
  std::optional<std::uint64_t> realSize;  // the real file's size, when one a file can have
  bool mapInData = false;                 // 1.0: the map leads the data
  std::vector<SparseBlock> map;           // 0.0 and 0.1
  // Why the item cannot be written as the real file: a form this program
  // does not read (ExtractUnsupportedMethod) or a damaged map
  // (ExtractDataError); none when it can.
  std::optional<ErrorCode> failure;
};

// The sparse form of an item from the records the library did not take (the
// tar handler's comment of the item: "key=value" lines); none when the item
// is no sparse file.
std::optional<PaxSparse> ParsePaxSparse(std::wstring_view records);

// Writes a sparse item's data as the real file: data blocks at their
// offsets, holes between them and up to the real size. A map out of order,
// overlapping, beyond the real size, longer than the data or leaving data
// over ends in ArchiveError(ExtractDataError).
class SparseExpander {
 public:
  SparseExpander(const PaxSparse& sparse, SafeFile& file);
  void Write(const char* data, std::size_t size);
  // All data is in: the holes up to the real size.
  void Finish();

 private:
  void ReadMap(char c);
  void WriteData(const char* data, std::size_t size);

  SafeFile& file_;
  std::uint64_t realSize_;
  std::vector<SparseBlock> map_;
  bool mapPending_;
  std::string number_;                 // digits of the map line being read
  std::optional<std::uint64_t> count_;  // blocks the map announces
  std::optional<std::uint64_t> offset_;  // of the block whose size comes next
  std::uint64_t mapBytes_ = 0;
  std::uint64_t padding_ = 0;  // bytes after the map up to its 512-byte end
  std::size_t block_ = 0;      // the block being written
  std::uint64_t inBlock_ = 0;  // bytes of it written
};

}  // namespace tw::sevenzip
