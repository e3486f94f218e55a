// The output end of a conversion: one FFmpeg output context, its streams
// (with the corrections some containers need), header, interleaved packets
// and trailer. The output file is created only by WriteHead.
#pragma once

#include "app/engine/MCError.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tw::engine {

struct OutputContextDeleter {
  void operator()(AVFormatContext* ctx) const;
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;

// Default codecs of an output format: video, audio, text and bitmap subtitles.
struct MCDefaultCodecs {
  int video = 0;
  int audio = 0;
  int textSubtitle = 0;
  int bitmapSubtitle = 0;
};

class MCMuxerBase {
public:
  MCMuxerBase() = default;
  MCMuxerBase(const MCMuxerBase&) = delete;
  MCMuxerBase& operator=(const MCMuxerBase&) = delete;
  virtual ~MCMuxerBase() = default;

  virtual int InitOutputFmt(const char* path, const char* format);
  // Index of the new stream; parameters and time base come back as the
  // stream finally has them.
  virtual int AddStream(AVCodecParameters* parameters, AVRational* timeBase);
  // Takes the packet's reference.
  virtual int WritePacket(AVPacket* packet);
  virtual int WriteHead(AVDictionary* options);
  virtual int WriteTrailer();

  void AdjustVideoStream(AVStream* stream);
  MCDefaultCodecs GetDefaultCodecs() const;
  AVFormatContext* Context() const { return formatContext.get(); }
  // True once WriteHead created the output file.
  bool FileOpened() const { return fileOpened; }

  MCError error;
  OutputContextPtr formatContext;
  std::string path;

private:
  bool fileOpened = false;
};

}  // namespace tw::engine
