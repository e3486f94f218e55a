/*
 * Reads the header chunks of RIFF WAVE and AIFF files straight from disk into WavHeader and
 * AiffHeader, without FFmpeg. OpenForm checks the 12-byte form header and records the file and
 * form sizes. WalkChunks then steps through the chunk headers that follow and hands each one to a
 * lambda that picks out the chunks that reader needs. IsPlaceholderSize judges a single size on
 * its own.
 */
#include "app/engine/decode/SoundHeaders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace tw::engine {

namespace {

// The chunk walk stops after this many chunks even when more follow, so the walk is bounded
// whatever the file holds.
constexpr int kMaxChunks = 64;
constexpr uint32_t kTagMsAdpcm = 0x0002;
constexpr uint32_t kTagImaAdpcm = 0x0011;

struct HeaderFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HeaderFile = std::unique_ptr<std::FILE, HeaderFileCloser>;

// Seeks to an absolute offset and reads exactly n bytes; a short read, as at a cut end, counts as
// failure.
bool ReadHeaderBytes(std::FILE* f, int64_t at, unsigned char* into, std::size_t n) {
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(into, 1, n, f) == n;
}

// A RIFF or AIFF file opened for reading when its 12-byte form header names
// `form` and one of the two `kinds`; its size and the form's size are kept.
HeaderFile OpenForm(const std::string& path, const char* form, const char* kind, const char* otherKind, bool bigEndian,
                    int64_t& fileSize, uint32_t& formSize) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  fileSize = static_cast<int64_t>(bytes);
  HeaderFile f(std::fopen(path.c_str(), "rb"));
  std::array<unsigned char, 12> head{};
  if (!f || !ReadHeaderBytes(f.get(), 0, head.data(), head.size()) || std::memcmp(head.data(), form, 4) != 0 ||
      (std::memcmp(head.data() + 8, kind, 4) != 0 && std::memcmp(head.data() + 8, otherKind, 4) != 0))
    return nullptr;
  // Bytes 4 to 7 hold the form size, little-endian in RIFF and big-endian in AIFF.
  formSize = bigEndian ? AV_RB32(head.data() + 4) : AV_RL32(head.data() + 4);
  return f;
}

// Hands each chunk after the form header to `visit` (its id, its size and
// where its body starts) until `visit` returns false or the chunks end.
template <class Visit>
void WalkChunks(std::FILE* f, bool bigEndian, Visit visit) {
  int64_t at = 12;
  for (int i = 0; i < kMaxChunks; ++i) {
    std::array<unsigned char, 8> chunk{};
    if (!ReadHeaderBytes(f, at, chunk.data(), chunk.size())) return;
    const uint32_t size = bigEndian ? AV_RB32(chunk.data() + 4) : AV_RL32(chunk.data() + 4);
    // The body starts past the 8-byte id and size; after a 7-byte chunk at 12 the next header is
    // read at 12 + 8 + 7 + 1 = 28.
    if (!visit(chunk.data(), size, at + 8)) return;
    // Chunks are padded to an even size.
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
}

void ReadFormat(std::FILE* f, int64_t at, uint32_t size, WavHeader& h) {
  std::array<unsigned char, 40> fmt{};
  // A fmt chunk under 16 bytes leaves the fields at their defaults; the offsets are tag 0,
  // channels 2, rate 4, block align 12 and bits 14, and bytes 8 to 11 are skipped.
  const std::size_t n = std::min<std::size_t>(size, fmt.size());
  if (n < 16 || !ReadHeaderBytes(f, at, fmt.data(), n)) return;
  const uint32_t tag = AV_RL16(fmt.data());
  h.channels = AV_RL16(fmt.data() + 2);
  h.sampleRate = AV_RL32(fmt.data() + 4);
  h.blockAlign = AV_RL16(fmt.data() + 12);
  h.bitsPerSample = AV_RL16(fmt.data() + 14);
  // For the two ADPCM tags the samples-per-block count follows the 2-byte extension size at byte
  // 18, so at least 20 bytes are needed.
  if ((tag == kTagImaAdpcm || tag == kTagMsAdpcm) && n >= 20) h.samplesPerBlock = AV_RL16(fmt.data() + 18);
}

}  // namespace

std::optional<WavHeader> ReadWavHeader(const std::string& path) {
  WavHeader h;
  const HeaderFile f = OpenForm(path, "RIFF", "WAVE", "WAVE", false, h.fileSize, h.riffSize);
  if (!f) return std::nullopt;
  WalkChunks(f.get(), false, [&](const unsigned char* id, uint32_t size, int64_t body) {
    // The walk ends at the data chunk, so fmt or fact chunks placed after it are not read.
    if (std::memcmp(id, "data", 4) == 0) {
      h.dataSize = size;
      h.dataOffset = body;
      return false;
    }
    if (std::memcmp(id, "fmt ", 4) == 0) ReadFormat(f.get(), body, size, h);
    std::array<unsigned char, 4> frames{};
    if (std::memcmp(id, "fact", 4) == 0 && size >= 4 && ReadHeaderBytes(f.get(), body, frames.data(), frames.size()))
      h.factFrames = AV_RL32(frames.data());
    return true;
  });
  // A file without fmt or data chunks still gives a header, with dataSize empty and the format
  // fields 0.
  return h;
}

std::optional<AiffHeader> ReadAiffHeader(const std::string& path) {
  AiffHeader h;
  const HeaderFile f = OpenForm(path, "FORM", "AIFF", "AIFC", true, h.fileSize, h.formSize);
  if (!f) return std::nullopt;
  WalkChunks(f.get(), true, [&](const unsigned char* id, uint32_t size, int64_t body) {
    if (std::memcmp(id, "SSND", 4) != 0) return true;
    h.soundSize = size;
    h.soundOffset = body;
    return false;
  });
  return h;
}

bool IsPlaceholderSize(uint32_t size) {
  // With 32 MiB spans, the sizes 0x7E000000 to 0x82000000 and 0xFDFFFFFF to 0xFFFFFFFF count, and
  // so does 0.
  constexpr uint32_t kSpan = 1u << 25;  // 32 MiB
  constexpr uint32_t kSignedLimit = 0x80000000u;
  return size == 0 || (size >= kSignedLimit - kSpan && size <= kSignedLimit + kSpan) || size >= 0xFFFFFFFFu - kSpan;
}

}  // namespace tw::engine
