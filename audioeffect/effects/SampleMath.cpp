/*
 * Each public function switches on the sample format and hands the buffer to a template
 * instantiated for that format's C type. For planar formats the templates reach channel c of frame
 * k in plane c at index k; for interleaved ones, in plane 0 at k * channels + c. ReverseFrames
 * instead moves raw bytes per plane, sized by FrameStride, so it needs no type dispatch. Formats
 * missing from a switch are left alone: IsSilentFrame calls them loud and ApplyGain changes
 * nothing.
 */
#include "audioeffect/effects/SampleMath.h"

#include "audioeffect/SampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ae {

namespace {

template <typename T>
bool Quiet(T value, double threshold) {
  // Widening to double lets every sample type, 64-bit integers included, share one magnitude test.
  return std::fabs(static_cast<double>(value)) < threshold;
}

template <typename T>
bool SilentAt(AESmplBuf buffer, bool planar, int channels, int index, double threshold) {
  // A frame is silent only if every channel is quiet, so the first loud channel ends the scan.
  for (int c = 0; c < channels; ++c) {
    const T* plane = reinterpret_cast<const T*>(planar ? buffer[c] : buffer[0]);
    const T value = planar ? plane[index] : plane[static_cast<size_t>(index) * channels + c];
    if (!Quiet(value, threshold)) return false;
  }
  return true;
}

template <typename T>
void GainOf(AESmplBuf buffer, bool planar, int channels, int n,
            const std::function<double(int)>& gain) {
  for (int k = 0; k < n; ++k) {
    // The gain is evaluated once per frame, so all channels of a frame get the same factor.
    const double g = gain(k);
    for (int c = 0; c < channels; ++c) {
      T* plane = reinterpret_cast<T*>(planar ? buffer[c] : buffer[0]);
      T& value = planar ? plane[k] : plane[static_cast<size_t>(k) * channels + c];
      value = static_cast<T>(static_cast<double>(value) * g);
    }
  }
}

}  // namespace

bool IsSilentFrame(AESmplBuf buffer, AESmplFmt fmt, int channels, int index) {
  if (channels < 1) return true;
  const bool planar = IsPlanar(fmt);
  switch (fmt) {
    case AE_SMPL_FMT_S16:
    case AE_SMPL_FMT_S16P:
      return SilentAt<int16_t>(buffer, planar, channels, index, 10.0);
    case AE_SMPL_FMT_S32:
    case AE_SMPL_FMT_S32P:
      return SilentAt<int32_t>(buffer, planar, channels, index, 655380.0);
    case AE_SMPL_FMT_S64:
    case AE_SMPL_FMT_S64P:
      return SilentAt<int64_t>(buffer, planar, channels, index, 2814835669074000.0);
    case AE_SMPL_FMT_FLT:
    case AE_SMPL_FMT_FLTP:
      return SilentAt<float>(buffer, planar, channels, index,
                             static_cast<double>(0.00030518509447574615f));
    case AE_SMPL_FMT_DBL:
    case AE_SMPL_FMT_DBLP:
      return SilentAt<double>(buffer, planar, channels, index, 0.0003051850947599719);
    default:
      return false;
  }
}

void ApplyGain(AESmplBuf buffer, AESmplFmt fmt, int channels, int n,
               const std::function<double(int)>& gain) {
  const bool planar = IsPlanar(fmt);
  switch (fmt) {
    case AE_SMPL_FMT_U8:
    case AE_SMPL_FMT_U8P: return GainOf<uint8_t>(buffer, planar, channels, n, gain);
    case AE_SMPL_FMT_S16:
    case AE_SMPL_FMT_S16P: return GainOf<int16_t>(buffer, planar, channels, n, gain);
    case AE_SMPL_FMT_S32:
    case AE_SMPL_FMT_S32P: return GainOf<int32_t>(buffer, planar, channels, n, gain);
    case AE_SMPL_FMT_S64:
    case AE_SMPL_FMT_S64P: return GainOf<int64_t>(buffer, planar, channels, n, gain);
    case AE_SMPL_FMT_FLT:
    case AE_SMPL_FMT_FLTP: return GainOf<float>(buffer, planar, channels, n, gain);
    case AE_SMPL_FMT_DBL:
    case AE_SMPL_FMT_DBLP: return GainOf<double>(buffer, planar, channels, n, gain);
    default: return;
  }
}

void ReverseFrames(AESmplBuf buffer, AESmplFmt fmt, int channels, int n) {
  const int planes = PlaneCount(fmt, channels);
  const size_t stride = static_cast<size_t>(FrameStride(fmt, channels));
  // An unknown layout or fewer than two frames leaves nothing to swap.
  if (planes == 0 || stride == 0 || n < 2) return;
  std::vector<uint8_t> temp(stride);
  for (int p = 0; p < planes; ++p) {
    uint8_t* data = buffer[p];
    // Swaps stride-sized units from both ends toward the middle: with n = 5 it swaps 0 with 4 and
    // 1 with 3, and frame 2 stays put.
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      std::memcpy(temp.data(), data + stride * i, stride);
      std::memcpy(data + stride * i, data + stride * j, stride);
      std::memcpy(data + stride * j, temp.data(), stride);
    }
  }
}

}  // namespace ae
