// Throughput of every effect type on ten minutes of stereo audio, and the
// tempo, pitch and resampling effects against sox on the same input.
#pragma once

namespace aebench {

// Prints one line per effect: seconds of audio per CPU second, then the
// sox comparisons. Returns 0, or 1 when the input file cannot be written.
int RunEffects();

}  // namespace aebench
