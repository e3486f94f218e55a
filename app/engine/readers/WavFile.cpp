/*
 * Writes 16-bit PCM WAV files in the 46-byte header layout. WavWriter::Open writes 46 zero bytes,
 * Append adds samples and counts them, and Finish seeks back to offset 0 and overwrites those
 * zeros with the real header. Until Finish succeeds, the destructor deletes the file. WriteWavFile
 * runs the three steps on a local writer, so a failure at any step leaves that writer unfinished
 * and its file removed.
 */
#include "app/engine/readers/WavFile.h"

#include <unistd.h>

namespace tw::engine {

namespace {

// Little-endian, low byte first: 0x1234 is written as 0x34 then 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The RIFF size field counts 38 bytes more than the samples.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 38;

}  // namespace

// Block align is 2 bytes per channel, and byte rate is sample rate times block align, so 2
// channels at 44100 Hz give 4 and 176400.
std::vector<uint8_t> WavHeader(int channels, int sample_rate, uint32_t data_bytes) {
  const uint16_t block_align = static_cast<uint16_t>(channels * 2);
  std::vector<uint8_t> h;
  h.reserve(kWavHeaderSize);
  PutTag(h, "RIFF");
  Put32(h, data_bytes + 38);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, 18);
  Put16(h, 1);
  Put16(h, static_cast<uint16_t>(channels));
  Put32(h, static_cast<uint32_t>(sample_rate));
  Put32(h, static_cast<uint32_t>(sample_rate) * block_align);
  Put16(h, block_align);
  Put16(h, 16);
  Put16(h, 0);
  PutTag(h, "data");
  Put32(h, data_bytes);
  return h;
}

bool WriteWavFile(const std::string& path, int channels, int sample_rate,
                  const std::vector<uint8_t>& pcm) {
  WavWriter writer;
  return writer.Open(path) && writer.Append(pcm.data(), pcm.size()) &&
         writer.Finish(channels, sample_rate);
}

WavWriter::~WavWriter() {
  if (!finished_) Discard();
}

bool WavWriter::Open(const std::string& path) {
  if (!file_.Open(path, SAFileStream::kWrite | SAFileStream::kBinary)) return false;
  path_ = path;
  // The zeros hold the samples at offset 46 until Finish writes the header over them.
  const std::vector<uint8_t> placeholder(kWavHeaderSize, 0);
  return file_.Write(placeholder.data(), placeholder.size());
}

bool WavWriter::Append(const void* pcm, size_t bytes) {
  // The cap keeps data_bytes_ + 38 within the 32-bit RIFF size. A zero-byte append passes and
  // writes nothing.
  if (!file_.IsOpen() || data_bytes_ + bytes > kMaxDataBytes) return false;
  if (bytes > 0 && !file_.Write(pcm, bytes)) return false;
  data_bytes_ += bytes;
  return true;
}

bool WavWriter::Finish(int channels, int sample_rate) {
  if (!file_.IsOpen()) return false;
  const std::vector<uint8_t> header =
      WavHeader(channels, sample_rate, static_cast<uint32_t>(data_bytes_));
  // If Seek or Write fails, finished_ stays false and the destructor removes the file.
  if (!file_.Seek(0) || !file_.Write(header.data(), header.size())) return false;
  file_.Close();
  finished_ = true;
  return true;
}

void WavWriter::Discard() {
  const bool was_open = file_.IsOpen();
  file_.Close();
  // Only a file this writer still holds open is removed, so nothing is deleted after Finish or
  // after a failed Open.
  if (was_open) ::unlink(path_.c_str());
}

}  // namespace tw::engine
