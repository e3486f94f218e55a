// What the headers of RIFF WAVE and AIFF files state about their sound
// data, read straight from the file: FFmpeg times a file whose data runs
// past its end by the file's size and keeps no record of the sizes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tw::engine {

struct WavHeader {
  int64_t fileSize = 0;
  uint32_t riffSize = 0;
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t blockAlign = 0;
  uint32_t bitsPerSample = 0;
  uint32_t samplesPerBlock = 0;  // stated by the block-coded ADPCM formats, else 0
  std::optional<uint32_t> factFrames;
  std::optional<uint32_t> dataSize;
  int64_t dataOffset = 0;  // first byte of the samples
};

struct AiffHeader {
  int64_t fileSize = 0;
  uint32_t formSize = 0;
  std::optional<uint32_t> soundSize;  // the SSND chunk's, its offset fields included
  int64_t soundOffset = 0;            // first byte after the SSND chunk's size
};

// Empty when the file is not of that kind or its header is cut.
std::optional<WavHeader> ReadWavHeader(const std::string& path);
std::optional<AiffHeader> ReadAiffHeader(const std::string& path);

// Whether a chunk size is one that writers which cannot seek back (pipes,
// streaming recorders) put in place of the size they do not know yet: 0, or
// near the largest signed or unsigned 32-bit size. Writers differ in how
// they round to their frames and headers, so a span is taken, not a list.
bool IsPlaceholderSize(uint32_t size);

}  // namespace tw::engine
