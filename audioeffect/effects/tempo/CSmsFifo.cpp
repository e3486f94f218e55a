#include "audioeffect/effects/tempo/CSmsFifo.h"

#include <algorithm>
#include <cstring>

CSmsFifo::CSmsFifo(_sbsms_::Slide* rate, _sbsms_::Slide* pitch, _sbsms_::SBSMSQuality* quality)
    : SBSMSInterfaceSliding(rate, pitch, false, kRate, 0, quality) {}

long CSmsFifo::samples(_sbsms_::audio* buffer, long n) {
  if (n < 1) return 0;
  // audio is two floats: one interleaved stereo frame.
  uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(buffer)};
  const long held = input_.GetAvailableSamples();
  if (held >= n) return input_.PullSamples(planes, static_cast<int>(n));
  if (!ended_) return 0;
  if (held > 0) input_.PullSamples(planes, static_cast<int>(held));
  std::memset(buffer + held, 0, sizeof(_sbsms_::audio) * static_cast<size_t>(n - held));
  return n;
}
