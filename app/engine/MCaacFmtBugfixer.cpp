/*
 * Measures a raw ADTS AAC file by walking its frame headers and writes the result into an opened
 * FFmpeg format context. FixFormat reopens the file by the context's URL. AdtsDuration finds the
 * first header with FindFirstHeader, then hops from header to header by each frame's stated length
 * until a read, a header check or a seek fails. The frame count times one frame's duration becomes
 * the context's duration and, rescaled, the duration of every audio stream.
 */
#include "app/engine/MCaacFmtBugfixer.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Indexed by the 4-bit sampling-frequency field of a header; indexes 13 to 15 give 0, which
// AdtsDuration treats as no usable rate.
constexpr int kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                  16000, 12000, 11025, 8000,  7350,  0,     0,     0};
constexpr int kHeaderSize = 7;

// Checks the 12-bit all-ones sync word and that the two layer bits are zero; the protection bit
// and the ID bit are ignored.
bool IsHeader(const unsigned char* b) { return b[0] == 0xFF && (b[1] & 0xF6) == 0xF0; }

// Offset of the first header, -1 when the file has none.
long FindFirstHeader(FILE* file) {
  // piece[0] carries the last byte of the previous read, so a header split across two reads is
  // still found.
  std::vector<unsigned char> piece(1025);
  long base = 0;  // file offset of piece[1]
  bool have_prev = false;
  for (;;) {
    const size_t got = std::fread(piece.data() + 1, 1, 1024, file);
    if (got == 0) return -1;
    const size_t start = have_prev ? 0 : 1;
    // The bound is i < got, so piece[i + 1] reaches at most piece[got], the last byte read; in the
    // first read i starts at 1 because piece[0] holds nothing yet.
    for (size_t i = start; i + 1 < got + 1; ++i) {
      if (IsHeader(&piece[i])) return base + static_cast<long>(i) - 1;
    }
    piece[0] = piece[got];
    have_prev = true;
    base += static_cast<long>(got);
    if (got < 1024) return -1;
  }
}

}  // namespace

int64_t MCaacFmtBugfixer::AdtsDuration(FILE* file) {
  const long first = FindFirstHeader(file);
  if (first < 0 || std::fseek(file, first, SEEK_SET) != 0) return -1;
  int64_t frames = 0;
  int rate = 0;
  long position = first;
  unsigned char header[kHeaderSize];
  // Stops at the first place that is not a header, so trailing tags or garbage end the count
  // without failing it.
  while (std::fread(header, 1, kHeaderSize, file) == kHeaderSize && IsHeader(header)) {
    // The 13-bit frame length, header included, spread over the low 2 bits of byte 3, all of byte
    // 4 and the top 3 bits of byte 5.
    const int length = ((header[3] & 3) << 11) | (header[4] << 3) | (header[5] >> 5);
    // A frame shorter than its own header is damage, and cannot be stepped over.
    if (length < kHeaderSize) break;
    // Taken from every frame, so the last counted frame's rate sets the time for all of them.
    rate = kSampleRates[(header[2] >> 2) & 0xF];
    ++frames;
    position += length;
    if (std::fseek(file, position, SEEK_SET) != 0) break;
  }
  if (rate == 0) return -1;
  // One AAC frame holds 1024 samples; this is its length in microseconds, rounded up: at 44100 Hz,
  // 1024000000 / 44100 = 23219.95, so 23220.
  const int64_t per_frame = (1024000000LL + rate - 1) / rate;
  return frames * per_frame;
}

bool MCaacFmtBugfixer::FixFormat(AVFormatContext* context) {
  if (!context || !context->iformat || !context->url) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(context->url, "rb"), std::fclose);
  if (!file) return false;
  const int64_t duration = AdtsDuration(file.get());
  if (duration < 0) return false;
  // The result is in microseconds, the unit of the context's duration, which is why each stream's
  // duration is rescaled from AV_TIME_BASE_Q.
  context->duration = duration;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      stream->duration = av_rescale_q(duration, AV_TIME_BASE_Q, stream->time_base);
    }
  }
  return true;
}
