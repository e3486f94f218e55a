// Encoders: frames (or subtitles) in, packets out. MCEnCoderBase opens an
// FFmpeg software encoder with the codec-specific settings; MCEnCoderHw tries
// the hardware encoders for the codec first and falls back to software in
// the same run; MCEnCoderStreamCopy only describes a copied stream.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCError.h"

#include <cstdint>
#include <string>

namespace tw::engine {

class MCEnCoderBase {
public:
  MCEnCoderBase();
  MCEnCoderBase(const MCEnCoderBase&) = delete;
  MCEnCoderBase& operator=(const MCEnCoderBase&) = delete;
  virtual ~MCEnCoderBase();

  // options may be null; decoder may be null.
  virtual int InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                          AVDictionary** options, const AVCodecContext* decoder);
  // A null frame (and no subtitle) ends the stream. The frame's reference is
  // taken; the subtitle's content moves into the encoder.
  virtual int SendFrame(AVFrame* frame, AVSubtitle* subtitle);
  virtual int EnCodeFrame(AVPacket* packet);

  AVCodecContext* Context() const { return context.get(); }

  CodecContextPtr context;
  MCError error;
  int64_t lastPts = AV_NOPTS_VALUE;
  int32_t subtitleStep = 0;
  int32_t subtitleSteps = 1;
  AVSubtitle heldSubtitle{};
  int32_t subtitleBufferSize = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> subtitleBuffer{nullptr, av_free};
  DictionaryPtr options;

protected:
  // Allocates and fills a context for `codec` (null: a context without codec).
  int FillContext(const AVCodec* codec, const AVCodecParameters* parameters,
                  AVRational timeBase, const AVCodecContext* decoder, bool subtitles,
                  CodecContextPtr& out);
};

// Replaces NaN and infinities by 0 and clamps to [-1, 1].
void MakeFloatSamplesSafe(AVFrame* frame, int sampleFormat);

class MCEnCoderHw : public MCEnCoderBase {
public:
  int InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                  AVDictionary** options, const AVCodecContext* decoder) override;
};

class MCEnCoderStreamCopy : public MCEnCoderBase {
public:
  int InitEnCoder(const AVCodecParameters* parameters, AVRational timeBase,
                  AVDictionary** options, const AVCodecContext* decoder) override;
};

}  // namespace tw::engine
