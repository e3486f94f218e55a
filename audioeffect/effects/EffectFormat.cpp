/*
 * Helpers for effects that route audio through embedded CEffectRsmpl converters. SetUpConverter
 * configures a converter from an input format to an output format, NewScratch allocates scratch
 * buffers, and MoveFrames shuttles frames from one converter's output into another's input. Two
 * float helpers double mono into interleaved stereo and average it back.
 */
#include "audioeffect/effects/EffectFormat.h"

#include <algorithm>

namespace ae {

int SetUpConverter(CEffectRsmpl& converter, const AudioFormat& in, const AudioFormat& out) {
  // Disabling first closes any earlier use. The format checks come only after configuration, so a
  // -1 leaves the converter configured but disabled.
  converter.Enable(false);
  converter.SetInChannels(in.channels, 0);
  converter.SetInSampleRate(in.rate, 0);
  converter.SetInSampleFmt(in.fmt, 0);
  IAEArg* args = converter.GetArg();
  args->SetArg("chnl_out", int32_t{out.channels});
  args->SetArg("smplr_out", int32_t{out.rate});
  args->SetArg("fmt_out", int32_t{out.fmt});
  converter.Reset();
  if (PlaneCount(in.fmt, in.channels) == 0 || PlaneCount(out.fmt, out.channels) == 0 ||
      in.rate < 1 || out.rate < 1) {
    return -1;
  }
  return converter.Enable(true);
}

BufferPtr NewScratch(const AudioFormat& format, int n) {
  if (PlaneCount(format.fmt, format.channels) == 0 || n < 1) return nullptr;
  return BufferPtr(NewBuffer(format.channels, n, format.fmt));
}

int MoveFrames(CEffectRsmpl& from, CEffectRsmpl& to, const AudioFormat& between, int n) {
  int moved = 0;
  // Chunks are at most one second of frames: at 48000 Hz, n = 100000 moves 48000, then 48000, then
  // 4000. Moving stops early once the source runs dry or a pull comes back short.
  const int chunk = std::max(1, between.rate);
  BufferPtr buffer;
  while (moved < n) {
    const int take = std::min({chunk, n - moved, from.GetAvailableSamples()});
    if (take < 1) break;
    if (!buffer) buffer = NewScratch(between, std::min(chunk, n));
    if (!buffer || from.PullSamples(buffer.get(), take) != take) break;
    to.PushSamples(buffer.get(), take, 0);
    moved += take;
  }
  return moved;
}

}  // namespace ae

namespace ae {

void MonoToStereo(const float* mono, float* stereo, int n) {
  for (int i = 0; i < n; ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
}

void StereoToMono(const float* stereo, float* mono, int n) {
  for (int i = 0; i < n; ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
}

}  // namespace ae
