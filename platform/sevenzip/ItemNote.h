#pragma once
// An item of an extraction that did not come out as itself: left out (a
// link, a device, a metadata header) or written under a free name because an
// earlier item of the same run took its own.
#include <cstdint>
#include <string>

namespace tw::sevenzip {

enum class ItemNoteKind { SkippedLink, SkippedHardLink, SkippedDevice, SkippedMetadata, Renamed };

struct ItemNote {
  std::uint32_t index = 0;
  std::wstring path;     // as the archive stores it
  ItemNoteKind kind = ItemNoteKind::SkippedLink;
  std::wstring newPath;  // Renamed: where it was written below the output folder
};

}  // namespace tw::sevenzip
