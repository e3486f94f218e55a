// The video conversion stage: decoded frames in, frames the encoder takes
// out, at the encoder's constant frame rate (the previous picture repeats
// where the input has gaps). The filter graph is rebuilt for every new
// input and whenever frames change size, format, interlacing or aspect.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCEffectParam.h"
#include "app/engine/MCError.h"
#include "app/engine/video/MCVideoFilterPlus.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tw::engine {

class MCIImageConvert {
public:
  virtual ~MCIImageConvert() = default;
  virtual int InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                          int64_t startPts) = 0;
  virtual int SendFrameConvert(AVFrame* frame) = 0;
  virtual int GetFrameConvert(AVFrame* out) = 0;

  MCError error;
};

class MCImageConvertBase : public MCIImageConvert, public IVideoFilterInit {
public:
  MCImageConvertBase(const MCEffectParam& effects, std::string embeddedSubtitleFile);
  ~MCImageConvertBase() override;

  int InitConvert(const AVCodecContext* decoder, const AVCodecContext* encoder,
                  int64_t startPts) override;
  int SendFrameConvert(AVFrame* frame) override;
  int GetFrameConvert(AVFrame* out) override;
  int ConfigureFilter();
  int InitFilterGraph(AVFilterGraph** graph, AVFilterContext** source,
                      AVFilterContext** sink) override;
  // Ends the input of the graph, so the frames it still holds come out and
  // GetFrameConvert ends with AVERROR_EOF.
  int FlushConvert();

  double speed = 1.0;
  double contrast = 1.0;
  double brightness = 0.0;
  double saturation = 1.0;
  double colourRed = 0.0;
  double colourGreen = 0.0;
  double colourBlue = 0.0;
  std::string subtitleFile;
  int32_t rotation = 0;
  int32_t streamRotation = 0;
  // Where the source's clock stood at the frames' time 0 (microseconds).
  int64_t sourceClockStart = 0;
  int32_t cropX = -1;
  int32_t cropY = -1;
  int32_t cropWidth = -1;
  int32_t cropHeight = -1;
  bool keepAspect = true;
  std::string paletteFile;
  MCFilterSegment extraSegment;
  bool gifOutput = false;
  std::string embeddedSubtitleFile;

  int32_t inputHeight = 0;
  int32_t inputWidth = 0;
  FramePtr lastFrame;
  FramePtr pendingFrame;
  int32_t inputFormat = -1;
  AVRational inputFrameRate{0, 1};
  AVRational inputTimeBase{0, 1};
  AVRational outputFrameRate{0, 1};
  AVRational outputTimeBase{0, 1};
  AVRational sampleAspect{0, 1};
  int32_t outputHeight = 0;
  int32_t outputWidth = 0;
  int32_t outputFormat = -1;
  std::unique_ptr<MCVideoFilterPlus> filter;
  bool interlaced = false;

private:
  bool flushed = false;
};

}  // namespace tw::engine
