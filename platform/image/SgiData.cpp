/*
 * Tells from an SGI header whether the file is too short for its pixels: the raw size for
 * uncompressed data, or every row's offset plus length for run-length data.
 */
#include <cstdint>

#include "platform/image/DataEndsEarly.h"

namespace tw::image {
namespace {

constexpr std::uint64_t kSgiHeaderBytes = 512;

// Reads big-endian; the caller keeps at + length within bytes.
std::uint64_t SgiNumber(const std::string& bytes, std::uint64_t at, int length) {
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool SgiDataEndsEarly(const std::string& bytes) {
  const std::uint64_t size = bytes.size();
  if (size < kSgiHeaderBytes) return true;
  const bool runLength = bytes[2] == 1;
  const std::uint64_t bytesPerSample = static_cast<unsigned char>(bytes[3]);
  const std::uint64_t columns = SgiNumber(bytes, 6, 2), rows = SgiNumber(bytes, 8, 2), planes = SgiNumber(bytes, 10, 2);
  // Example: 100 columns, 50 rows, 3 planes and 1 byte a sample need 15,000 bytes after the
  // header.
  if (!runLength) return size - kSgiHeaderBytes < columns * rows * planes * bytesPerSample;
  // Two tables of one 32-bit entry a row and plane: the rows' offsets, then
  // their lengths.
  const std::uint64_t entries = rows * planes;
  if (size - kSgiHeaderBytes < 8 * entries) return true;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t offset = SgiNumber(bytes, kSgiHeaderBytes + 4 * i, 4);
    const std::uint64_t length = SgiNumber(bytes, kSgiHeaderBytes + 4 * (entries + i), 4);
    // offset > size is tested first, so size - offset cannot wrap.
    if (offset > size || size - offset < length) return true;
  }
  return false;
}

}  // namespace tw::image
