// Per-stream helpers shared by the probe and the stream set-up.
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

struct AVStream;
struct AVCodecContext;

namespace tw::engine {

// Makes a guessed frame rate plausible: swapped when it lies on the other
// side of 1 from the stream's base rate, 30/1 above 240 fps, 25/1 when a
// term is not positive.
AVRational SanitizeFrameRate(const AVStream* stream, AVRational rate);
// Display rotation in degrees, from just below 0 up to just below 360.
double GetStreamRotation(const AVStream* stream);
// Hands an opened encoder's parameters and side data to its output stream.
int InitStreamFromEncoder(AVStream* stream, const AVCodecContext* encoder);

}  // namespace tw::engine
