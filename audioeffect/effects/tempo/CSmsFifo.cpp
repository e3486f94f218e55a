/*
 * Answers the engine's pulls from the input converter: nothing until n frames are held, then n
 * frames, or after the end what is held padded with silence.
 */
#include "audioeffect/effects/tempo/CSmsFifo.h"

#include "audioeffect/effects/EffectFormat.h"

#include <algorithm>
#include <cstring>

CSmsFifo::CSmsFifo(_sbsms_::Slide* rate, _sbsms_::Slide* pitch, _sbsms_::SBSMSQuality* quality)
    : SBSMSInterfaceSliding(rate, pitch, false, kRate, 0, quality) {}

long CSmsFifo::samples(_sbsms_::audio* buffer, long n) {
  if (n < 1) return 0;
  const long held = input_.GetAvailableSamples();
  // With fewer than n frames before the end, nothing is taken, so the held frames wait for a later
  // pull.
  if (held < n && !ended_) return 0;
  const int take = static_cast<int>(std::min(held, n));
  // audio is two floats: one interleaved stereo frame.
  auto* stereo = reinterpret_cast<float*>(buffer);
  if (take > 0) {
    if (channels_ == 1) {
      mono_.resize(static_cast<size_t>(take));
      uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(mono_.data())};
      input_.PullSamples(planes, take);
      ae::MonoToStereo(mono_.data(), stereo, take);
    } else {
      uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(buffer)};
      input_.PullSamples(planes, take);
    }
  }
  // For example, with n 512 and 300 held after the end, 300 frames are copied, 212 are zeroed and
  // 512 is returned.
  std::memset(buffer + take, 0, sizeof(_sbsms_::audio) * static_cast<size_t>(n - take));
  return n;
}
