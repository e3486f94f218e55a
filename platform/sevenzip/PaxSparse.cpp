/*
 * Turns GNU sparse pax records into a PaxSparse and writes a sparse item's data out as the real
 * file. ParsePaxSparse reads the "GNU.sparse." lines, builds the block map from offset/numbytes
 * pairs or a comma list, and records in failure why the item cannot be expanded. SparseExpander
 * then takes the item's data in pieces. For form 1.0 it first reads the map byte by byte from the
 * data's start and skips its padding to 512 bytes. It then writes each block at its offset with
 * holes between, and Finish must follow the last Write to check that every block was filled and to
 * reach the real size.
 */
#include "platform/sevenzip/PaxSparse.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/sevenzip/SafeWriter.h"

namespace tw::sevenzip {

namespace {

// More blocks than any real file needs: a map announcing them is damage,
// not a reason to allocate.
constexpr std::uint64_t kMaxBlocks = std::uint64_t{1} << 20;
// UINT64_MAX has 20 digits, so a longer text is refused before any arithmetic.
constexpr std::size_t kMaxDigits = 20;

template <class Text>
std::optional<std::uint64_t> Decimal(const Text& text) {
  if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (auto c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Overflow test before multiplying: with value 1844674407370955161, digit 5 passes and gives
    // UINT64_MAX, while digit 6 fails because (UINT64_MAX - 6) / 10 is 1844674407370955160.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Blocks in order, none overlapping the one before or reaching past the
// real size.
bool ValidMap(const std::vector<SparseBlock>& map, std::uint64_t realSize) {
  std::uint64_t end = 0;
  for (const SparseBlock& block : map) {
    // Tests size first so that realSize - size cannot wrap; with realSize 100, block {90, 20}
    // fails since 90 > 80. An empty map is valid.
    if (block.offset < end || block.size > realSize || block.offset > realSize - block.size) return false;
    end = block.offset + block.size;
  }
  return true;
}

ArchiveError Damaged() { return ArchiveError(ErrorCode::ExtractDataError); }

}  // namespace

std::optional<PaxSparse> ParsePaxSparse(std::wstring_view records) {
  constexpr std::wstring_view kPrefix = L"GNU.sparse.";
  PaxSparse sparse;
  bool any = false, bad = false;
  std::optional<std::uint64_t> major, minor, blocks;
  // 0.0: the offset read for the block whose numbytes comes next.
  std::uint64_t offset = 0;
  bool offsetRead = false;
  std::optional<std::wstring_view> mapText;
  // Only whole lines: the library keeps a bounded part of the records.
  for (std::size_t end; (end = records.find(L'\n')) != std::wstring_view::npos; records.remove_prefix(end + 1)) {
    const std::wstring_view line = records.substr(0, end);
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos || line.substr(0, kPrefix.size()) != kPrefix) continue;
    any = true;
    const std::wstring_view key = line.substr(kPrefix.size(), equals - kPrefix.size());
    const std::wstring_view value = line.substr(equals + 1);
    const auto number = [&](std::optional<std::uint64_t>& into) {
      into = Decimal(value);
      if (!into) bad = true;
    };
    if (key == L"name") sparse.name = value;
    else if (key == L"major") number(major);
    else if (key == L"minor") number(minor);
    else if (key == L"realsize" || key == L"size") number(sparse.realSize);
    else if (key == L"numblocks") number(blocks);
    else if (key == L"map") mapText = value;
    else if (key == L"offset") {
      std::optional<std::uint64_t> at;
      number(at);
      offsetRead = at.has_value();
      offset = at.value_or(0);
    } else if (key == L"numbytes") {
      std::optional<std::uint64_t> size;
      number(size);
      // A numbytes with no valid offset just before it, or with no valid value, marks the records
      // damaged.
      if (offsetRead && size && sparse.map.size() < kMaxBlocks) sparse.map.push_back({offset, *size});
      else bad = true;
      offsetRead = false;
    }
  }
  if (!any) return std::nullopt;
  if (mapText) {
    // A map line replaces any offset/numbytes pairs: "0,10,20,5" gives {0,10} and {20,5}. An odd
    // count of numbers leaves one pending, and an empty or non-digit field is damage.
    sparse.map.clear();
    std::optional<std::uint64_t> pending;
    while (!bad && !mapText->empty() && sparse.map.size() < kMaxBlocks) {
      const std::size_t comma = std::min(mapText->find(L','), mapText->size());
      const std::optional<std::uint64_t> value = Decimal(mapText->substr(0, comma));
      mapText->remove_prefix(std::min(comma + 1, mapText->size()));
      if (!value) bad = true;
      else if (pending) sparse.map.push_back({*std::exchange(pending, std::nullopt), *value});
      else pending = value;
    }
    if (pending) bad = true;
  }
  // Either version key means the map leads the data. Only 1.0 is read, and a map in the records
  // beside it is unsupported; an absent optional compares unequal to 1u.
  if (major || minor) {
    sparse.mapInData = true;
    if (major != 1u || minor != 0u || !sparse.map.empty() || mapText) sparse.failure = ErrorCode::ExtractUnsupportedMethod;
  } else if (!blocks || *blocks != sparse.map.size()) {
    // Blocks announced but not all in the records kept: a map this
    // program cannot see whole.
    sparse.failure = ErrorCode::ExtractUnsupportedMethod;
  }
  // Without a real size the file cannot be sized or listed as the real file.
  if (!sparse.realSize) sparse.failure = ErrorCode::ExtractUnsupportedMethod;
  // A file offset holds no more: no file has that size, so the item is
  // damaged and is not listed with it (nor measured against free space).
  if (sparse.realSize > std::uint64_t{INT64_MAX}) {
    bad = true;
    sparse.realSize.reset();
  }
  // Damage overrides an unsupported form, because it is checked last.
  if (bad || (sparse.realSize && !ValidMap(sparse.map, *sparse.realSize))) sparse.failure = ErrorCode::ExtractDataError;
  return sparse;
}

SparseExpander::SparseExpander(const PaxSparse& sparse, SafeFile& file)
    : file_(file), realSize_(sparse.realSize.value_or(0)), map_(sparse.map), mapPending_(sparse.mapInData) {}

void SparseExpander::Write(const char* data, std::size_t size) {
  // Map bytes come first; once the map is complete, the same call skips padding and writes the
  // rest.
  for (; size > 0 && mapPending_; ++data, --size) ReadMap(*data);
  const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(size, padding_));
  padding_ -= skip;
  if (size > skip) WriteData(data + skip, size - skip);
}

void SparseExpander::ReadMap(char c) {
  ++mapBytes_;
  if (c != '\n') {
    if (c < '0' || c > '9' || number_.size() >= kMaxDigits) throw Damaged();
    number_.push_back(c);
    return;
  }
  const std::optional<std::uint64_t> value = Decimal(number_);
  number_.clear();
  if (!value) throw Damaged();
  // The first line is the block count, then offset and size lines alternate.
  if (!count_) {
    if (*value > kMaxBlocks) throw Damaged();
    count_ = value;
  } else if (!offset_) {
    offset_ = value;
  } else {
    map_.push_back({*offset_, *value});
    offset_.reset();
  }
  // A count of 0 ends the map right after its first line.
  if (map_.size() == *count_) {
    if (!ValidMap(map_, realSize_)) throw Damaged();
    mapPending_ = false;
    // Example: a 14-byte map needs 498 bytes of padding, and a 512-byte map needs none.
    padding_ = (512 - mapBytes_ % 512) % 512;
  }
}

void SparseExpander::WriteData(const char* data, std::size_t size) {
  while (size > 0) {
    // Skips finished blocks, including those of size 0.
    while (block_ < map_.size() && inBlock_ == map_[block_].size) {
      ++block_;
      inBlock_ = 0;
    }
    if (block_ == map_.size()) throw Damaged();  // data the map has no place for
    const SparseBlock& block = map_[block_];
    // A hole is made only at a block's start, so writes stay in file order.
    if (inBlock_ == 0 && file_.Written() < block.offset) file_.Hole(block.offset - file_.Written());
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size - inBlock_));
    file_.Write(data, n);
    inBlock_ += n;
    data += n;
    size -= n;
  }
}

void SparseExpander::Finish() {
  if (mapPending_ || padding_ > 0) throw Damaged();
  while (block_ < map_.size() && inBlock_ == map_[block_].size) {
    ++block_;
    inBlock_ = 0;
  }
  if (block_ != map_.size()) throw Damaged();  // the map runs past the data
  // A trailing hole is only a seek; SafeFile truncates to its length at commit.
  if (file_.Written() < realSize_) file_.Hole(realSize_ - file_.Written());
}

}  // namespace tw::sevenzip
