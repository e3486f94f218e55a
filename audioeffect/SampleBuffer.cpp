/*
 * Maps the library's format numbers to FFmpeg's through an index table and works out the plane
 * shape of sample buffers. A buffer is a calloc'd array of eight plane pointers: interleaved
 * formats keep every channel in plane 0, planar formats use one plane per channel, and unused
 * pointers stay null so FreeBuffer can free all eight. The copy, swap and offset helpers step
 * through planes by sample frames, using PlaneCount and FrameStride.
 */
#include "audioeffect/SampleBuffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ae {
namespace {

// Our numbering -> FFmpeg's AVSampleFormat values.
constexpr int kToFfmpeg[12] = {0, 1, 2, 10, 3, 4, 5, 6, 7, 8, 9, 11};
constexpr int kBytes[12] = {1, 2, 4, 8, 4, 8, 1, 2, 4, 4, 8, 8};

}  // namespace

bool IsValid(AESmplFmt fmt) { return fmt >= 0 && fmt <= 11; }

// Indices 6 to 11 are the planar formats; the rest are interleaved.
bool IsPlanar(AESmplFmt fmt) { return fmt >= 6 && fmt <= 11; }

// A linear search of the table inverts the mapping; an unmapped value gives AE_SMPL_FMT_NONE.
AESmplFmt FfToAe(int ffmpeg_fmt) {
  for (int i = 0; i < 12; ++i) {
    if (kToFfmpeg[i] == ffmpeg_fmt) return static_cast<AESmplFmt>(i);
  }
  return AE_SMPL_FMT_NONE;
}

int AeToFf(AESmplFmt fmt) { return IsValid(fmt) ? kToFfmpeg[fmt] : -1; }

int BytesPerSample(AESmplFmt fmt) { return IsValid(fmt) ? kBytes[fmt] : 0; }

// Examples: interleaved with 6 channels gives 1 plane, planar with 2 channels gives 2, planar with
// 9 channels gives 0.
int PlaneCount(AESmplFmt fmt, int channels) {
  if (!IsValid(fmt)) return 0;
  if (!IsPlanar(fmt)) return 1;
  if (channels > kMaxPlanes) return 0;
  return channels < 0 ? 0 : channels;
}

// With 4 bytes per sample and 2 channels, the stride is 8 interleaved and 4 planar.
int FrameStride(AESmplFmt fmt, int channels) {
  return IsPlanar(fmt) ? BytesPerSample(fmt) : BytesPerSample(fmt) * channels;
}

AESmplBuf NewBuffer(int channels, int nb_samples, AESmplFmt fmt) {
  if (!IsValid(fmt)) return nullptr;
  // Only eight plane pointers exist; a ninth planar channel has nowhere to go.
  if (IsPlanar(fmt) && channels > kMaxPlanes) return nullptr;
  // calloc zeroes the pointer array, so the planes left unfilled are null.
  auto* planes = static_cast<AESmplBuf>(std::calloc(kMaxPlanes, sizeof(uint8_t*)));
  if (!planes) return nullptr;
  const size_t samples = nb_samples > 0 ? static_cast<size_t>(nb_samples) : 0;
  const size_t bytes = static_cast<size_t>(BytesPerSample(fmt));
  if (!IsPlanar(fmt)) {
    const size_t ch = channels > 0 ? static_cast<size_t>(channels) : 0;
    // The extra byte keeps the size above zero when channels or samples are 0, so a null from
    // calloc can only mean failure.
    planes[0] = static_cast<uint8_t*>(std::calloc(ch * bytes * samples + 1, 1));
    if (!planes[0]) {
      FreeBuffer(planes);
      return nullptr;
    }
    return planes;
  }
  for (int c = 0; c < channels; ++c) {
    planes[c] = static_cast<uint8_t*>(std::calloc(bytes * samples + 1, 1));
    if (!planes[c]) {
      FreeBuffer(planes);
      return nullptr;
    }
  }
  return planes;
}

void FreeBuffer(AESmplBuf buffer) {
  if (!buffer) return;
  // Freeing all eight covers a half-built buffer, since its missing planes are null.
  for (int i = 0; i < kMaxPlanes; ++i) std::free(buffer[i]);
  std::free(buffer);
}

int CopyFrames(int channels, AESmplFmt fmt, int src_offset, int nb_samples, AESmplBuf src,
               int dst_offset, AESmplBuf dst) {
  const int planes = PlaneCount(fmt, channels);
  // A non-positive count comes back unchanged with nothing copied; memmove allows the ranges to
  // overlap within one buffer.
  if (nb_samples <= 0) return nb_samples;
  const size_t stride = static_cast<size_t>(FrameStride(fmt, channels));
  for (int p = 0; p < planes; ++p) {
    std::memmove(dst[p] + stride * dst_offset, src[p] + stride * src_offset,
                 stride * nb_samples);
  }
  return nb_samples;
}

int SwapFrames(int channels, AESmplFmt fmt, int nb_samples, AESmplBuf a, int a_offset,
               AESmplBuf b, int b_offset) {
  const int planes = PlaneCount(fmt, channels);
  if (nb_samples <= 0 || planes == 0) return nb_samples;
  const size_t stride = static_cast<size_t>(FrameStride(fmt, channels));
  const size_t len = stride * nb_samples;
  std::vector<uint8_t> temp(len);
  for (int p = 0; p < planes; ++p) {
    uint8_t* pa = a[p] + stride * a_offset;
    uint8_t* pb = b[p] + stride * b_offset;
    // Identical ranges are skipped, since swapping them would change nothing.
    if (pa == pb) continue;
    std::memcpy(temp.data(), pa, len);
    std::memmove(pa, pb, len);
    std::memcpy(pb, temp.data(), len);
  }
  return nb_samples;
}

void OffsetPlanes(AESmplFmt fmt, int channels, AESmplBuf buffer, int offset,
                  uint8_t* planes[kMaxPlanes]) {
  const int count = PlaneCount(fmt, channels);
  const size_t step = static_cast<size_t>(FrameStride(fmt, channels)) * offset;
  // Planes past the count are set to null.
  for (int p = 0; p < kMaxPlanes; ++p) planes[p] = p < count ? buffer[p] + step : nullptr;
}

}  // namespace ae
