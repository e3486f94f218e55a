// 16-bit PCM WAV files with the readers' 46-byte header (an 18-byte format
// block with an empty extension).
#pragma once

#include "app/engine/readers/SAFileStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tw::engine {

constexpr int kWavHeaderSize = 46;

// The header for n bytes of samples.
std::vector<uint8_t> WavHeader(int channels, int sample_rate, uint32_t data_bytes);

// Writes the header and the samples; false when the file cannot be written
// (a partial file is removed).
bool WriteWavFile(const std::string& path, int channels, int sample_rate,
                  const std::vector<uint8_t>& pcm);

// A WAV file written as the samples arrive; the header is completed by
// Finish. Anything but a finished file is removed on destruction.
class WavWriter {
public:
  ~WavWriter();
  bool Open(const std::string& path);
  bool Append(const void* pcm, size_t bytes);
  bool Finish(int channels, int sample_rate);
  uint64_t DataBytes() const { return data_bytes_; }
  // Removes the file now.
  void Discard();

private:
  SAFileStream file_;
  std::string path_;
  uint64_t data_bytes_ = 0;
  bool finished_ = false;
};

}  // namespace tw::engine
