#pragma once
// What a JPEG's markers alone tell about it.
#include <cstddef>
#include <optional>
#include <string>

namespace tw::image {

// Where the end marker belongs in a JPEG stream that lacks it and nothing
// else; nothing when it lacks more, or lacks nothing. The decoder takes a
// missing end marker for a cut file; supplying one is safe only where the
// decoder would still notice a cut: every scan the frame needs was begun,
// and a scan that runs into the end of the bytes is Huffman-coded (its
// decoder warns on running short, an arithmetic decoder does not). Zeros
// that end the bytes are a preallocated or interrupted copy's padding, not
// scan data: the marker goes before them, so that a scan cut there still
// runs short.
std::optional<std::size_t> JpegEndMarkerPlace(const std::string& bytes);

// Whether the frame header names a coding that an 8-bit decoder lacks:
// lossless or hierarchical, or samples of other than 8 bits.
bool JpegCodingUnsupported(const std::string& bytes);

}  // namespace tw::image
