// Opens an input with FFmpeg, picks its best streams and hands out packets.
// Opening and reading can be aborted from another thread, through
// SetInterrupt or the owner's run flag.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCError.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tw::engine {

class MCDeMuxerBase {
public:
  MCDeMuxerBase() = default;
  MCDeMuxerBase(const MCDeMuxerBase&) = delete;
  MCDeMuxerBase& operator=(const MCDeMuxerBase&) = delete;
  virtual ~MCDeMuxerBase() = default;

  // 0 or a negative error; options (may be null) are freed in every case.
  virtual int InitDeMuxer(const char* path, AVDictionary** options);
  virtual void SetInterrupt();
  virtual int GetStreamPacket(AVPacket* packet);
  virtual int GetAttachedPic(AVPacket* packet);
  virtual void DiscardStream(unsigned index);
  virtual int SeekStream(int index, int64_t time, bool toStart);

  // Blocking calls abort while the pointed-to flag is 0 (not owned).
  void SetRunFlag(const std::atomic<uint8_t>* flag) { runFlag = flag; }
  // The same for a conversion task's 32-bit run word.
  void SetRunFlag(const std::atomic<int32_t>* flag) { runWord = flag; }
  AVFormatContext* Context() const { return formatContext.get(); }

  MCError error;
  InputContextPtr formatContext;
  int32_t videoIndex = -1;
  int32_t audioIndex = -1;
  int32_t subtitleIndex = -1;
  std::string path;

private:
  static int InterruptCallback(void* opaque);

  std::atomic<bool> interrupted{false};
  const std::atomic<uint8_t>* runFlag = nullptr;
  const std::atomic<int32_t>* runWord = nullptr;
};

// The format to force for an extension ("ts" -> "mpegts"); other
// extensions map to themselves.
std::string MapTransportStreamName(const std::string& lower_extension);

}  // namespace tw::engine
