// The length a source's header promises. A file cut short still promises its
// whole length, which its data no longer reaches; a source that states none
// (raw streams, files timed from their size) promises nothing.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tw::engine {

// Microseconds, or 0 when the source states no length. `path` is the opened
// file, read again for headers FFmpeg judges by the file's size.
int64_t StatedLengthMicros(const AVFormatContext* ctx, const std::string& path);

// Whether data that reached `reached` microseconds ends well short of a
// stated length: by more than the larger of 0.5 s and 2 %, so a whole file's
// rounding and its last frame's length never count.
bool EndsShortOfStatedLength(int64_t stated, int64_t reached);

}  // namespace tw::engine
