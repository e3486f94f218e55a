/*
 * Recognises PNG, JPEG, GIF, BMP and ICO by their leading bytes and reads the declared width and
 * height with big- or little-endian readers. JPEG needs a walk over its markers to reach the frame
 * header. Each branch checks the length before reading, so every read stays inside the bytes.
 */
#include "platform/ui/paint/ImageHeader.h"

#include <cstdint>
#include <cstdlib>

namespace tw::ui {
namespace {

std::uint32_t Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t Be16(std::string_view b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
std::uint32_t Le16(std::string_view b, std::size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }
std::uint32_t Be32(std::string_view b, std::size_t i) { return Be16(b, i) << 16 | Be16(b, i + 2); }
std::uint32_t Le32(std::string_view b, std::size_t i) { return Le16(b, i) | Le16(b, i + 2) << 16; }

// Holds an unsigned or absolute value above INT32_MAX at INT32_MAX. For example, 2147483648
// becomes 2147483647.
int Clip(std::int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

std::optional<ImageHeader> Jpeg(std::string_view b) {
  // Walk the markers up to the first frame header, which holds the size.
  std::size_t i = 2;
  // Each step needs four bytes: the marker and its 16-bit segment length.
  while (i + 4 <= b.size()) {
    if (Byte(b, i) != 0xFF) return std::nullopt;
    const std::uint32_t marker = Byte(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const std::uint32_t length = Be16(b, i + 2);
    if (length < 2) return std::nullopt;
    // Frame headers are markers C0 to CF, except C4, C8 and CC, which share the range but hold no
    // frame header.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // In the frame header the height sits at offset 5 and the width at offset 7 from the marker.
      if (i + 9 > b.size()) return std::nullopt;
      return ImageHeader{ImageKind::Jpeg, static_cast<int>(Be16(b, i + 7)), static_cast<int>(Be16(b, i + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // data before any frame header
    // The length counts its own two bytes but not the marker. Example: at i = 2 with length 16,
    // the next marker is at 20.
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::string_view b) {
  // The IHDR chunk holds the width at byte 16 and the height at byte 20, both big-endian.
  if (b.size() >= 24 && b.starts_with("\x89PNG\r\n\x1a\n") && b.substr(12, 4) == "IHDR") {
    return ImageHeader{ImageKind::Png, Clip(Be32(b, 16)), Clip(Be32(b, 20))};
  }
  if (b.size() >= 4 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) return Jpeg(b);
  if (b.size() >= 10 && (b.starts_with("GIF87a") || b.starts_with("GIF89a"))) {
    return ImageHeader{ImageKind::Gif, static_cast<int>(Le16(b, 6)), static_cast<int>(Le16(b, 8))};
  }
  if (b.size() >= 26 && b.starts_with("BM")) {
    // A header size of 12 means 16-bit width and height at 18 and 20. Any other size reads signed
    // 32-bit values at 18 and 22.
    if (Le32(b, 14) == 12) return ImageHeader{ImageKind::Bmp, static_cast<int>(Le16(b, 18)), static_cast<int>(Le16(b, 20))};
    // The height is negative for pictures stored top down.
    const auto height = static_cast<std::int32_t>(Le32(b, 22));
    // The absolute value is taken in 64 bits, so INT32_MIN becomes 2147483648, which Clip then
    // holds at INT32_MAX.
    return ImageHeader{ImageKind::Bmp, Clip(static_cast<std::int32_t>(Le32(b, 18))), Clip(std::llabs(height))};
  }
  // An icon starts with reserved 0 and type 1, followed by an image count above zero. No size is
  // read.
  if (b.size() >= 6 && b.starts_with(std::string_view("\0\0\1\0", 4)) && Le16(b, 4) > 0) {
    return ImageHeader{ImageKind::Ico, 0, 0};
  }
  return std::nullopt;
}

const char* ImageKindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::Png: return "png";
    case ImageKind::Jpeg: return "jpeg";
    case ImageKind::Gif: return "gif";
    case ImageKind::Bmp: return "bmp";
    case ImageKind::Ico: return "ico";
  }
  return "";
}

}  // namespace tw::ui
