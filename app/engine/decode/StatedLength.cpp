#include "app/engine/decode/StatedLength.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tw::engine {

namespace {

constexpr int64_t kSlack = 500000;    // half a second
constexpr int64_t kSlackShare = 50;   // 2 %
constexpr int kMaxChunks = 64;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;  // a stream writer's "not known yet"

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The size a RIFF WAVE file's "data" chunk states, 0 when it states none.
// FFmpeg times a WAV whose data runs past the file's end by the file's size,
// so the header is read here.
uint32_t WavDataSize(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return 0;
  std::array<unsigned char, 12> head{};
  if (std::fread(head.data(), 1, head.size(), f.get()) != head.size() || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return 0;
  for (int i = 0; i < kMaxChunks; ++i) {
    std::array<unsigned char, 8> chunk{};
    if (std::fread(chunk.data(), 1, chunk.size(), f.get()) != chunk.size()) return 0;
    const uint32_t size = Le32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "data", 4) == 0) return size == kUnknownSize ? 0 : size;
    // Chunks are padded to an even size.
    if (std::fseek(f.get(), static_cast<long>(size) + (size & 1), SEEK_CUR) != 0) return 0;
  }
  return 0;
}

int64_t WavLength(const AVFormatContext* ctx, const std::string& path) {
  const AVStream* audio = nullptr;
  for (unsigned i = 0; i < ctx->nb_streams && !audio; ++i) {
    if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio = ctx->streams[i];
  }
  if (!audio || audio->codecpar->bit_rate <= 0) return 0;
  const uint32_t size = WavDataSize(path);
  return av_rescale(static_cast<int64_t>(size) * 8, AV_TIME_BASE, audio->codecpar->bit_rate);
}

}  // namespace

int64_t StatedLengthMicros(const AVFormatContext* ctx, const std::string& path) {
  if (!ctx || !ctx->iformat) return 0;
  if (ctx->iformat->name && std::strcmp(ctx->iformat->name, "wav") == 0) return WavLength(ctx, path);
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
