// The audio conversion stage: decoded frames in, frames in the encoder's
// sample format, layout, rate and frame size out, through one frame-level
// effect chain of the audio-effect library (which adds the format
// conversion itself). With gap filling on, holes in the incoming times are
// filled with silence, a bounded chunk at a time as the encoder takes it.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCEffectParam.h"
#include "app/engine/MCError.h"

#include <cstdint>
#include <memory>

namespace tw::engine {

struct MCAudioFilter {
  MCAudioFilter();
  MCAudioFilter(const MCAudioFilter&) = delete;
  MCAudioFilter& operator=(const MCAudioFilter&) = delete;
  ~MCAudioFilter();

  bool running = false;
  int64_t frameSize = 0;
  IAELinkerFfmpeg* linker = nullptr;
};

class MCIAudioConvert {
public:
  virtual ~MCIAudioConvert() = default;
  virtual int InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                          int64_t start) = 0;
  virtual int SendFrameConvert(AVFrame* frame) = 0;
  virtual int GetFrameConvert(AVFrame* out) = 0;
  virtual void ResetConvert() = 0;

  MCError error;
};

class MCAudioConvertBase : public MCIAudioConvert {
public:
  // Only the effect list of the settings is read; the machine has already
  // turned speed, volume and mixing into entries of it.
  explicit MCAudioConvertBase(const MCEffectParam& settings);

  int InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                  int64_t start) override;
  int SendFrameConvert(AVFrame* frame) override;
  int GetFrameConvert(AVFrame* out) override;
  void ResetConvert() override;
  int ConfigureFilter(MCEffectParam settings);

  MCEffectParam settings;
  bool fillGaps = false;
  AVRational nextPtsTimeBase{0, 1};
  AVChannelLayout inChannelLayout{};
  int32_t inSampleFormat = -1;
  int32_t inChannels = 0;
  int32_t inSampleRate = 0;
  AVChannelLayout outChannelLayout{};
  int32_t outSampleFormat = -1;
  int32_t outChannels = 0;
  int32_t outSampleRate = 0;
  int32_t frameSize = 0;
  // The encoder takes a shorter last frame, so the end is not padded.
  bool shortLastFrame = false;
  int64_t nextPts = 0;
  std::shared_ptr<MCAudioFilter> filter;

  ~MCAudioConvertBase() override;

private:
  int PushSilence(int64_t samples);
  // Feeds held silence and the frame after it while the chain runs short.
  int FeedHeld();
  // Feeds everything held, however much.
  int DrainHeld();

  int64_t silenceLeft = 0;
  FramePtr heldFrame;
};

}  // namespace tw::engine
