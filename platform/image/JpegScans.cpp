#include "platform/image/JpegScans.h"

#include <bitset>
#include <cstddef>
#include <optional>
#include <vector>

namespace tw::image {
namespace {

enum class Coding { kOther, kSequential, kProgressive };

struct Frame {
  Coding coding = Coding::kOther;
  bool arithmetic = false;
  std::vector<unsigned char> components;
  // Per component: the coefficients whose last bit a scan has carried.
  std::vector<std::bitset<64>> finished;
};

int IndexOf(const Frame& frame, unsigned char id) {
  for (std::size_t i = 0; i < frame.components.size(); ++i)
    if (frame.components[i] == id) return static_cast<int>(i);
  return -1;
}

bool IsFrameMarker(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// `segment` and `length`: a segment's content after its length field.
bool ReadFrame(const unsigned char* segment, std::size_t length, unsigned char marker, Frame& frame) {
  // Baseline and extended sequential, progressive; Huffman below C8,
  // arithmetic from C9. Lossless and hierarchical frames are not judged.
  switch (marker) {
    case 0xC0: case 0xC1: frame.coding = Coding::kSequential; break;
    case 0xC2: frame.coding = Coding::kProgressive; break;
    case 0xC9: frame.coding = Coding::kSequential; frame.arithmetic = true; break;
    case 0xCA: frame.coding = Coding::kProgressive; frame.arithmetic = true; break;
    default: return false;
  }
  if (length < 6) return false;
  const std::size_t count = segment[5];
  if (count == 0 || length < 6 + 3 * count) return false;
  for (std::size_t i = 0; i < count; ++i) frame.components.push_back(segment[6 + 3 * i]);
  frame.finished.assign(count, {});
  return true;
}

// Marks what a scan header says its scan carries.
bool ReadScan(const unsigned char* segment, std::size_t length, Frame& frame) {
  if (length < 1) return false;
  const std::size_t count = segment[0];
  if (count == 0 || length < 4 + 2 * count) return false;
  const unsigned char* tail = segment + 1 + 2 * count;
  const unsigned start = tail[0], end = tail[1], low = tail[2] & 0x0F;
  for (std::size_t i = 0; i < count; ++i) {
    const int index = IndexOf(frame, segment[1 + 2 * i]);
    if (index < 0) return false;
    if (frame.coding == Coding::kSequential) {
      frame.finished[index].set();
    } else if (low == 0) {
      for (unsigned k = start; k <= end && k < 64; ++k) frame.finished[index].set(k);
    }
  }
  return true;
}

// The offset of the marker that ends the entropy-coded data from `pos`, or
// the size when the data runs to the end.
std::size_t EndOfScanData(const unsigned char* data, std::size_t size, std::size_t pos) {
  while (pos + 1 < size) {
    if (data[pos] != 0xFF) {
      ++pos;
      continue;
    }
    const unsigned char next = data[pos + 1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      pos += 2;  // a stuffed byte or a restart marker
    } else if (next == 0xFF) {
      ++pos;  // fill before a marker
    } else {
      return pos;
    }
  }
  return size;
}

}  // namespace

std::optional<std::size_t> JpegEndMarkerPlace(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  Frame frame;
  bool haveFrame = false;
  // The start of the scan data that runs into the end of the bytes, if any.
  std::optional<std::size_t> lastScanData;
  std::size_t pos = 2;
  while (pos < size) {
    if (pos + 1 >= size || data[pos] != 0xFF) return std::nullopt;
    const unsigned char marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD9) return std::nullopt;  // not missing: something follows it
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > size) return std::nullopt;  // cut inside a marker
    const std::size_t length = (static_cast<std::size_t>(data[pos + 2]) << 8) | data[pos + 3];
    if (length < 2 || pos + 2 + length > size) return std::nullopt;  // cut inside a segment
    const unsigned char* segment = data + pos + 4;
    const std::size_t content = length - 2;
    if (IsFrameMarker(marker)) {
      if (haveFrame || !ReadFrame(segment, content, marker, frame)) return std::nullopt;
      haveFrame = true;
    }
    pos += 2 + length;
    if (marker == 0xDA) {
      if (!haveFrame || !ReadScan(segment, content, frame)) return std::nullopt;
      const std::size_t start = pos;
      pos = EndOfScanData(data, size, pos);
      if (pos == size) lastScanData = start;
    }
  }
  if (!haveFrame) return std::nullopt;
  for (const std::bitset<64>& coefficients : frame.finished)
    if (!coefficients.all()) return std::nullopt;  // a scan the frame needs is missing
  if (!lastScanData) return size;
  if (frame.arithmetic) return std::nullopt;
  // Trailing zeros are padding, except one that follows FF: a stuffed byte.
  std::size_t end = size;
  while (end > *lastScanData && data[end - 1] == 0x00 && data[end - 2] != 0xFF) --end;
  return end;
}

bool JpegCodingUnsupported(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  std::size_t pos = 2;
  // The segments before the first scan, up to the frame header.
  while (pos + 4 <= size && data[pos] == 0xFF) {
    const unsigned char marker = data[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    const std::size_t length = (static_cast<std::size_t>(data[pos + 2]) << 8) | data[pos + 3];
    if (IsFrameMarker(marker)) {
      const bool eightBitCoding = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
      return !eightBitCoding || (length > 2 && pos + 4 < size && data[pos + 4] != 8);
    }
    if (length < 2) return false;
    pos += 2 + length;
  }
  return false;
}

}  // namespace tw::image
