// What every effect does with its embedded converters: set one up from one
// format to another, and make scratch sample buffers.
#pragma once

#include "audioeffect/CEffectRsmpl.h"
#include "audioeffect/SampleBuffer.h"

namespace ae {

struct AudioFormat {
  int channels = 0;
  int rate = 0;
  AESmplFmt fmt = AE_SMPL_FMT_NONE;
};

// Configures an embedded converter from `in` to `out`, empties it and
// enables it; a converter that was in use is closed first. Returns
// Enable's result (negative when the formats cannot be converted).
int SetUpConverter(CEffectRsmpl& converter, const AudioFormat& in, const AudioFormat& out);

// A zero-filled buffer of n frames in that format; null when the format
// does not fit the sample-buffer model.
BufferPtr NewScratch(const AudioFormat& format, int n);

// Moves up to n frames from one converter's output into another's input.
// Returns the frames moved.
int MoveFrames(CEffectRsmpl& from, CEffectRsmpl& to, const AudioFormat& between, int n);

}  // namespace ae

namespace ae {

// Channels an effect whose engine works in stereo converts its input to: a
// mono stream stays mono up to the engine, which gets it doubled, because
// the converter's constant-power up-mix and down-mix would leave it 3 dB
// quieter on the way back. Everything else becomes stereo.
inline int StereoWorkChannels(int channels) { return channels == 1 ? 1 : 2; }

// Mono frames doubled into interleaved stereo, and back (the mean of both).
void MonoToStereo(const float* mono, float* stereo, int n);
void StereoToMono(const float* stereo, float* mono, int n);

}  // namespace ae
