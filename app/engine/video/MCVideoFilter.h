// The filter graph of one video conversion stage: buffer source, buffer
// sink, working frame size, and the subtitle sources that are drawn into
// the picture ahead of the filter description. Text subtitles are drawn by
// the "subtitles" filter; bitmap subtitles are decoded here and painted on
// a canvas that an "overlay" lays over the video.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/decode/MCDeCoderBase.h"
#include "app/engine/decode/MCDeMuxerBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace tw::engine {

struct FilterGraphDeleter {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

class IVideoFilterInit {
public:
  virtual ~IVideoFilterInit() = default;
  virtual int InitFilterGraph(AVFilterGraph** graph, AVFilterContext** source,
                              AVFilterContext** sink) = 0;
};

struct MCCanvasSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct MCSubtitleSource {
  MCDeMuxerBase demuxer;
  MCDeCoderBase decoder;
  std::unique_ptr<MCCanvasSize> canvasSize;
  int32_t streamIndex = -1;
  std::string path;
  int64_t startTime = 0;
};

class MCVideoFilter {
public:
  MCVideoFilter() = default;
  MCVideoFilter(const MCVideoFilter&) = delete;
  MCVideoFilter& operator=(const MCVideoFilter&) = delete;
  virtual ~MCVideoFilter();

  // Adds a subtitle source between the source (or the last subtitle filter)
  // and the description; 0 or an FFmpeg error. `clockStart` (microseconds)
  // is where the file's clock stood at the frames' time 0: the text
  // renderer reads cue times on the file's own clock.
  int AddSubtitleSource(const char* path, int32_t videoWidth, int32_t videoHeight,
                        AVRational sampleAspect, int64_t clockStart = 0);
  // Pushes one decoded frame (its references move into the graph) and
  // every bitmap canvas up to its time.
  int PushFrame(AVFrame* frame);

  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  AVRational timeBase{1, 90000};
  bool configured = false;
  IVideoFilterInit* initializer = nullptr;
  FilterGraphPtr graph;
  AVFilterContext* head = nullptr;
  std::vector<AVFilterContext*> subtitleBuffers;
  std::vector<std::unique_ptr<MCSubtitleSource>> subtitleSources;
  std::vector<FramePtr> canvases;
  std::vector<int64_t> canvasEnds;
  int32_t subtitleCount = 0;

private:
  int AddBitmapSource(std::unique_ptr<MCSubtitleSource> src, int32_t videoWidth,
                      int32_t videoHeight, AVRational sampleAspect);
  int AddTextSource(const char* path, int64_t clockStart);
  // Appends a setpts step that moves frames by `micros` on their own clock.
  int AddShift(int64_t micros, const std::string& name);
  int ReadSubtitle(MCSubtitleSource& src, AVSubtitle* subtitle);
};

// Paints one decoded bitmap subtitle on a transparent BGRA canvas.
int RenderSubtitleCanvas(MCCanvasSize size, AVSubtitle* subtitle, AVFrame* canvas);

}  // namespace tw::engine
