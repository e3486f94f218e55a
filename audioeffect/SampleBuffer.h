// Sample formats and sample buffers: the mapping to FFmpeg's numbering and
// the plane arithmetic every effect shares.
#pragma once

#include "audioeffect/include/twAudioEffect.h"

#include <memory>

namespace ae {

constexpr int kMaxPlanes = 8;

AESmplFmt FfToAe(int ffmpeg_fmt);
int AeToFf(AESmplFmt fmt);
int BytesPerSample(AESmplFmt fmt);
bool IsValid(AESmplFmt fmt);
bool IsPlanar(AESmplFmt fmt);
// Planes a buffer of this shape uses; 0 when it does not fit the model
// (invalid format, or more than eight planar channels).
int PlaneCount(AESmplFmt fmt, int channels);
// Bytes of one plane per sample frame.
int FrameStride(AESmplFmt fmt, int channels);

AESmplBuf NewBuffer(int channels, int nb_samples, AESmplFmt fmt);
void FreeBuffer(AESmplBuf buffer);
int CopyFrames(int channels, AESmplFmt fmt, int src_offset, int nb_samples, AESmplBuf src,
               int dst_offset, AESmplBuf dst);
int SwapFrames(int channels, AESmplFmt fmt, int nb_samples, AESmplBuf a, int a_offset,
               AESmplBuf b, int b_offset);

// Fills planes[] with buffer's planes advanced by offset frames, for calls
// that take a plane array without an offset.
void OffsetPlanes(AESmplFmt fmt, int channels, AESmplBuf buffer, int offset,
                  uint8_t* planes[kMaxPlanes]);

struct BufferDeleter {
  void operator()(AESmplBuf buffer) const { FreeBuffer(buffer); }
};
using BufferPtr = std::unique_ptr<uint8_t*[], BufferDeleter>;

}  // namespace ae
