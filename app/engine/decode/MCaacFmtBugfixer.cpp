#include "app/engine/decode/MCaacFmtBugfixer.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tw::engine {

namespace {

constexpr int kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                  16000, 12000, 11025, 8000,  7350,  0,     0,     0};
constexpr int kHeaderSize = 7;

bool IsHeader(const unsigned char* b) { return b[0] == 0xFF && (b[1] & 0xF6) == 0xF0; }

int FrameLength(const unsigned char* h) { return ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5); }

bool ReadAt(FILE* file, long offset, unsigned char* out, size_t n) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
}

// Where the audio starts after any ID3v2 tags: a cover picture inside a tag
// can hold byte pairs that look like a frame header.
long SkipId3v2(FILE* file) {
  long position = 0;
  unsigned char h[10];
  while (ReadAt(file, position, h, sizeof(h)) && h[0] == 'I' && h[1] == 'D' && h[2] == '3' &&
         h[3] != 0xFF && h[4] != 0xFF && (h[6] | h[7] | h[8] | h[9]) < 0x80) {
    const long size = (long{h[6]} << 21) | (long{h[7]} << 14) | (long{h[8]} << 7) | long{h[9]};
    const bool footer = (h[5] & 0x10) != 0;
    position += 10 + size + (footer ? 10 : 0);
  }
  return position;
}

// A header counts as the first only when the next one follows where its
// length says (or the file ends there).
bool StartsAFrameRun(FILE* file, long offset, long file_size) {
  unsigned char h[kHeaderSize];
  if (!ReadAt(file, offset, h, sizeof(h)) || !IsHeader(h)) return false;
  const int length = FrameLength(h);
  if (length < kHeaderSize) return false;
  const long next = offset + length;
  if (next == file_size) return true;
  unsigned char n[2];
  return next < file_size && ReadAt(file, next, n, sizeof(n)) && IsHeader(n);
}

// Offset of the first header, -1 when the file has none.
long FindFirstHeader(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long file_size = std::ftell(file);
  if (file_size < 0) return -1;
  long position = SkipId3v2(file);
  if (std::fseek(file, position, SEEK_SET) != 0) return -1;
  int previous = std::getc(file);
  for (int current; previous != EOF && (current = std::getc(file)) != EOF; ++position) {
    const unsigned char pair[2] = {static_cast<unsigned char>(previous),
                                   static_cast<unsigned char>(current)};
    previous = current;
    if (!IsHeader(pair)) continue;
    if (StartsAFrameRun(file, position, file_size)) return position;
    // Not a run: scan on after this pair.
    if (std::fseek(file, position + 2, SEEK_SET) != 0) return -1;
  }
  return -1;
}

}  // namespace

int64_t MCaacFmtBugfixer::AdtsDuration(FILE* file) {
  const long first = FindFirstHeader(file);
  if (first < 0 || std::fseek(file, first, SEEK_SET) != 0) return -1;
  int64_t frames = 0;
  int rate = 0;
  long position = first;
  unsigned char header[kHeaderSize];
  while (std::fread(header, 1, kHeaderSize, file) == kHeaderSize && IsHeader(header)) {
    const int length = FrameLength(header);
    // A frame shorter than its own header is damage, and cannot be stepped over.
    if (length < kHeaderSize) break;
    rate = kSampleRates[(header[2] >> 2) & 0xF];
    ++frames;
    position += length;
    if (std::fseek(file, position, SEEK_SET) != 0) break;
  }
  if (rate == 0) return -1;
  const int64_t per_frame = (1024000000LL + rate - 1) / rate;
  return frames * per_frame;
}

bool MCaacFmtBugfixer::FixFormat(AVFormatContext* context) {
  if (!context || !context->iformat || !context->url) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(context->url, "rb"), std::fclose);
  if (!file) return false;
  const int64_t duration = AdtsDuration(file.get());
  if (duration < 0) return false;
  context->duration = duration;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      stream->duration = av_rescale_q(duration, AV_TIME_BASE_Q, stream->time_base);
    }
  }
  return true;
}

}  // namespace tw::engine
