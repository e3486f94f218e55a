#include "app/engine/decode/StatedLength.h"

#include <algorithm>
#include <cstring>

#include "app/engine/decode/SoundHeaders.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::engine {

namespace {

constexpr int64_t kSlack = 500000;   // half a second
constexpr int64_t kSlackShare = 50;  // 2 %

// A size that runs past the file's end, where it or the size of the form
// around it is a placeholder, was never filled in: the writer could not
// seek back. A cut file keeps the real sizes its writer filled in.
bool SizeNeverFilledIn(uint32_t size, uint32_t outerSize, int64_t start, int64_t fileSize) {
  return start + static_cast<int64_t>(size) > fileSize && (IsPlaceholderSize(size) || IsPlaceholderSize(outerSize));
}

// The frames a WAV's data chunk holds by what its format states, 0 when it
// states nothing to count them by. The bytes-per-second field is no measure:
// writers of compressed formats fill it with what they like.
uint64_t WavFrames(const WavHeader& h, AVCodecID codec) {
  const uint32_t size = *h.dataSize;
  const int bits = av_get_exact_bits_per_sample(codec);
  if (bits > 0 && static_cast<uint32_t>(bits) == h.bitsPerSample && h.channels > 0)
    return static_cast<uint64_t>(size) * 8 / (static_cast<uint64_t>(bits) * h.channels);
  if (h.samplesPerBlock > 0) {
    // More samples than the block's bits could code is no real layout.
    const bool real = h.blockAlign > 0 && h.channels > 0 && h.bitsPerSample > 0 &&
                      h.samplesPerBlock <= static_cast<uint64_t>(h.blockAlign) * 8 / (h.bitsPerSample * h.channels) + 2;
    return real ? static_cast<uint64_t>(size / h.blockAlign) * h.samplesPerBlock : 0;
  }
  return h.factFrames ? *h.factFrames : 0;
}

int64_t WavLength(const AVFormatContext* ctx, const std::string& path) {
  const AVStream* audio = nullptr;
  for (unsigned i = 0; i < ctx->nb_streams && !audio; ++i) {
    if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio = ctx->streams[i];
  }
  const std::optional<WavHeader> h = ReadWavHeader(path);
  if (!audio || !h || !h->dataSize || h->sampleRate == 0 ||
      SizeNeverFilledIn(*h->dataSize, h->riffSize, h->dataOffset, h->fileSize))
    return 0;
  return av_rescale(static_cast<int64_t>(WavFrames(*h, audio->codecpar->codec_id)), AV_TIME_BASE, h->sampleRate);
}

bool AiffSizesNeverFilledIn(const std::string& path) {
  const std::optional<AiffHeader> h = ReadAiffHeader(path);
  return h && h->soundSize && SizeNeverFilledIn(*h->soundSize, h->formSize, h->soundOffset, h->fileSize);
}

bool IsFormat(const AVFormatContext* ctx, const char* name) {
  return ctx->iformat->name && std::strcmp(ctx->iformat->name, name) == 0;
}

}  // namespace

int64_t StatedLengthMicros(const AVFormatContext* ctx, const std::string& path) {
  if (!ctx || !ctx->iformat) return 0;
  if (IsFormat(ctx, "wav")) return WavLength(ctx, path);
  // FFmpeg takes an AIFF's length from its frame count, which a writer that
  // cannot seek back fills in from its placeholder sizes.
  if (IsFormat(ctx, "aiff") && AiffSizesNeverFilledIn(path)) return 0;
  // Lengths FFmpeg took from the file's end or estimated from its size are
  // what the data reaches, not what the header promised.
  if (ctx->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) return 0;
  return ctx->duration > 0 ? ctx->duration : 0;
}

bool EndsShortOfStatedLength(int64_t stated, int64_t reached) {
  if (stated <= 0) return false;
  return stated - reached > std::max(kSlack, stated / kSlackShare);
}

}  // namespace tw::engine
