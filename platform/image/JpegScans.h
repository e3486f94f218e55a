#pragma once
// Whether a JPEG stream that lacks its end marker lacks nothing else, read
// from its markers alone. The decoder takes a missing end marker for a cut
// file; supplying one is safe only where the decoder would still notice a
// cut: every scan the frame needs was begun, and a scan that runs into the
// end of the bytes is Huffman-coded (its decoder warns on running short,
// an arithmetic decoder does not).
#include <string>

namespace tw::image {

bool JpegLacksOnlyEndMarker(const std::string& bytes);

}  // namespace tw::image
