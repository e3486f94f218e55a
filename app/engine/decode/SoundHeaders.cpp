#include "app/engine/decode/SoundHeaders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tw::engine {

namespace {

constexpr int kMaxChunks = 64;
constexpr uint32_t kTagMsAdpcm = 0x0002;
constexpr uint32_t kTagImaAdpcm = 0x0011;

struct HeaderFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HeaderFile = std::unique_ptr<std::FILE, HeaderFileCloser>;

uint32_t HeaderLe16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

uint32_t HeaderLe32(const unsigned char* p) { return HeaderLe16(p) | HeaderLe16(p + 2) << 16; }

uint32_t HeaderBe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

bool ReadHeaderBytes(std::FILE* f, int64_t at, unsigned char* into, std::size_t n) {
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(into, 1, n, f) == n;
}

// The file opened for reading with its size, or null.
HeaderFile OpenSized(const std::string& path, int64_t& size) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  size = static_cast<int64_t>(bytes);
  return HeaderFile(std::fopen(path.c_str(), "rb"));
}

void ReadFormat(std::FILE* f, int64_t at, uint32_t size, WavHeader& h) {
  std::array<unsigned char, 40> fmt{};
  const std::size_t n = std::min<std::size_t>(size, fmt.size());
  if (n < 16 || !ReadHeaderBytes(f, at, fmt.data(), n)) return;
  const uint32_t tag = HeaderLe16(fmt.data());
  h.channels = HeaderLe16(fmt.data() + 2);
  h.sampleRate = HeaderLe32(fmt.data() + 4);
  h.blockAlign = HeaderLe16(fmt.data() + 12);
  h.bitsPerSample = HeaderLe16(fmt.data() + 14);
  if ((tag == kTagImaAdpcm || tag == kTagMsAdpcm) && n >= 20) h.samplesPerBlock = HeaderLe16(fmt.data() + 18);
}

}  // namespace

std::optional<WavHeader> ReadWavHeader(const std::string& path) {
  WavHeader h;
  const HeaderFile f = OpenSized(path, h.fileSize);
  std::array<unsigned char, 12> head{};
  if (!f || !ReadHeaderBytes(f.get(), 0, head.data(), head.size()) || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  h.riffSize = HeaderLe32(head.data() + 4);
  int64_t at = head.size();
  for (int i = 0; i < kMaxChunks; ++i) {
    std::array<unsigned char, 8> chunk{};
    if (!ReadHeaderBytes(f.get(), at, chunk.data(), chunk.size())) break;
    const uint32_t size = HeaderLe32(chunk.data() + 4);
    const int64_t body = at + 8;
    if (std::memcmp(chunk.data(), "data", 4) == 0) {
      h.dataSize = size;
      h.dataOffset = body;
      break;
    }
    if (std::memcmp(chunk.data(), "fmt ", 4) == 0) ReadFormat(f.get(), body, size, h);
    std::array<unsigned char, 4> frames{};
    if (std::memcmp(chunk.data(), "fact", 4) == 0 && size >= 4 && ReadHeaderBytes(f.get(), body, frames.data(), frames.size()))
      h.factFrames = HeaderLe32(frames.data());
    // Chunks are padded to an even size.
    at = body + size + (size & 1);
  }
  return h;
}

std::optional<AiffHeader> ReadAiffHeader(const std::string& path) {
  AiffHeader h;
  const HeaderFile f = OpenSized(path, h.fileSize);
  std::array<unsigned char, 12> head{};
  if (!f || !ReadHeaderBytes(f.get(), 0, head.data(), head.size()) || std::memcmp(head.data(), "FORM", 4) != 0 ||
      (std::memcmp(head.data() + 8, "AIFF", 4) != 0 && std::memcmp(head.data() + 8, "AIFC", 4) != 0))
    return std::nullopt;
  h.formSize = HeaderBe32(head.data() + 4);
  int64_t at = head.size();
  for (int i = 0; i < kMaxChunks; ++i) {
    std::array<unsigned char, 8> chunk{};
    if (!ReadHeaderBytes(f.get(), at, chunk.data(), chunk.size())) break;
    const uint32_t size = HeaderBe32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "SSND", 4) == 0) {
      h.soundSize = size;
      h.soundOffset = at + 8;
      break;
    }
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  return h;
}

bool IsPlaceholderSize(uint32_t size) {
  constexpr uint32_t kSpan = 1u << 25;  // 32 MiB
  constexpr uint32_t kSignedLimit = 0x80000000u;
  return size == 0 || (size >= kSignedLimit - kSpan && size <= kSignedLimit + kSpan) || size >= 0xFFFFFFFFu - kSpan;
}

}  // namespace tw::engine
