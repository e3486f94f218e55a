// Per-sample arithmetic over every sample format: silence tests, gain ramps
// and frame order.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

#include <functional>

namespace ae {

// True when every channel's sample of frame `index` lies below the format's
// silence threshold (about -70 dB of full scale). Unsigned 8-bit samples are
// never silent; a buffer of fewer than one channel always is.
bool IsSilentFrame(AESmplBuf buffer, AESmplFmt fmt, int channels, int index);

// Multiplies frame k (0 <= k < n) by gain(k) in place; integers are truncated
// toward zero, unsigned 8-bit samples are scaled as raw values.
void ApplyGain(AESmplBuf buffer, AESmplFmt fmt, int channels, int n,
               const std::function<double(int)>& gain);

// Reverses the order of n frames in place.
void ReverseFrames(AESmplBuf buffer, AESmplFmt fmt, int channels, int n);

}  // namespace ae
