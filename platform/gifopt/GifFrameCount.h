#pragma once
// Whether a GIF file is whole: its blocks followed from the screen
// descriptor to the trailer, without decoding any picture. A writer that
// runs out of room may end without error, leaving a file cut short.
#include <optional>
#include <string>

namespace tw {

// The number of pictures in the file; nullopt when it cannot be read, is no
// GIF, or ends (or breaks off) before its trailer.
std::optional<int> WholeGifFrameCount(const std::string& path);

}  // namespace tw
