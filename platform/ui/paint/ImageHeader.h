#pragma once
// What a picture's first bytes say: which of the five formats the toolkit
// decodes it is, and the pixel size it declares. Read before any decoder
// sees the bytes, so other formats never reach one and an oversized picture
// is refused before memory is taken for it.
#include <optional>
#include <string_view>

namespace tw::ui {

enum class ImageKind { Png, Jpeg, Gif, Bmp, Ico };

struct ImageHeader {
  ImageKind kind;
  // The declared size; 0 when the header does not state it (an icon's
  // largest entry is 256 by 256).
  int width = 0;
  int height = 0;
};

// nullopt when the bytes begin as none of the five formats, or their header
// is cut short.
std::optional<ImageHeader> ReadImageHeader(std::string_view bytes);
// The decoder's name of the format ("png", "jpeg", "gif", "bmp", "ico").
const char* ImageKindName(ImageKind kind);

}  // namespace tw::ui
