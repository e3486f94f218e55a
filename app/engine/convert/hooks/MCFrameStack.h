// Frames of one segment kept to be handed out last-first; audio frames
// have their samples reversed as they are pushed.
#pragma once

#include "app/engine/FfmpegHandles.h"

#include <cstdint>
#include <vector>

namespace tw::engine {

class MCFrameStack {
public:
  // Moves the frame's content in; -12 when no frame can be allocated.
  int Push(AVFrame* frame);
  // AVERROR_EOF when empty; else the last frame, timed backwards from maxPts.
  int Pop(AVFrame* out);
  void Clear();
  bool Empty() const { return frames.empty(); }

  std::vector<FramePtr> frames;
  int64_t maxPts = 0;
};

// Puts the samples of an audio frame in reverse order, in place.
void ReverseSamples(AVFrame* frame);

}  // namespace tw::engine
