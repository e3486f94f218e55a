/*
 * Reads the picture row by row through the library's pixel cache and packs each pixel into one
 * 64-bit key in a set. It returns limit + 1 as soon as the set grows past limit, a row cannot be
 * read, or keepGoing says no. HasAtMostColors compares that count with limit.
 */
#include "platform/image/ColorCount.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "platform/image/MagickHandles.h"

namespace tw::image {
namespace {

constexpr std::size_t kRowsPerCheck = 64;

// Quantum is a 16-bit integer in this build of the library.
std::uint64_t Channel(MagickCore::Quantum value) { return static_cast<std::uint16_t>(value); }

}  // namespace

std::size_t CountColorsUpTo(const Magick::Image& image, std::size_t limit, const std::function<bool()>& keepGoing) {
  // limit + 1 is the single answer for "more or not known", so callers only test against limit.
  const std::size_t unknown = limit + 1;
  const MagickCore::Image* core = image.constImage();
  std::unique_ptr<MagickCore::ExceptionInfo, ExceptionDeleter> exception(MagickCore::AcquireExceptionInfo());
  if (core == nullptr || !exception) return unknown;
  const bool alpha = core->matte != MagickCore::MagickFalse;
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(limit + 1);
  for (std::size_t y = 0; y < core->rows; ++y) {
    // Asked on rows 0, 64, 128 and so on, so a stop takes effect within 64 rows.
    if (y % kRowsPerCheck == 0 && !keepGoing()) return unknown;
    const MagickCore::PixelPacket* row =
        MagickCore::GetVirtualPixels(core, 0, static_cast<ssize_t>(y), core->columns, 1, exception.get());
    if (row == nullptr) return unknown;
    for (std::size_t x = 0; x < core->columns; ++x) {
      const MagickCore::PixelPacket& p = row[x];
      // Each 16-bit channel gets its own 16 bits of the key, red highest and opacity lowest.
      // Without alpha, opacity counts as 0, so pixels that differ only there are one colour.
      const std::uint64_t key = (Channel(p.red) << 48) | (Channel(p.green) << 32) | (Channel(p.blue) << 16) |
                                (alpha ? Channel(p.opacity) : 0);
      if (seen.insert(key).second && seen.size() > limit) return unknown;
    }
  }
  return seen.size();
}

bool HasAtMostColors(const Magick::Image& image, std::size_t limit, const std::function<bool()>& keepGoing) {
  return CountColorsUpTo(image, limit, keepGoing) <= limit;
}

}  // namespace tw::image
