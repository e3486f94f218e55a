// An FFmpeg audio filter graph with numbered sources "in0", "in1", ... and one
// sink "out", all in one sample format. Used by the volume and mixing effects.
#pragma once

#include "audioeffect/effects/EffectFormat.h"

#include <memory>
#include <string>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;

namespace ae {

class AudioGraph {
public:
  // Builds the graph: `inputs` sources in `format`, the sink restricted to
  // `format`, and `description` between them (it names the sources [in0],
  // [in1], ... and the sink [out]). Returns 0, or -1 when any step fails.
  int Open(const AudioFormat& format, int inputs, const std::string& description);
  void Close();
  bool IsOpen() const { return graph_ != nullptr; }

  // Hands n frames of `buffer` (from frame offset) to source `input`, time
  // stamped `pts` in samples. Returns 0 or a negative FFmpeg error.
  int Add(int input, AESmplBuf buffer, int offset, int n, int64_t pts);
  // Moves every frame the sink has ready into `converter`'s input; returns
  // the frames moved or a negative FFmpeg error. Nothing the filters have
  // produced is dropped, even when they hold samples back for a while.
  int Take(CEffectRsmpl& converter);

private:
  struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const;
  };

  AudioFormat format_;
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph_;
  std::vector<AVFilterContext*> sources_;
  AVFilterContext* sink_ = nullptr;
};

}  // namespace ae
