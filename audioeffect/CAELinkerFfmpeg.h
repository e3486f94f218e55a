// A chain driven by FFmpeg audio frames. Input times are in input samples
// (1/rate of the head's input), output times in output samples (1/rate of
// the tail's output). A jump forward in the input times is kept as a gap and
// reproduced in the output times; frames that overlap or arrive early count
// as contiguous.
#pragma once

#include "audioeffect/CAELinker.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class CAELinkerFfmpeg : public CAELinker, public IAELinkerFfmpeg {
public:
  int PushFrame(int chain, const AVFrame* frame) override;
  float GetTimeRatio(int chain) override;
  AVFrame* PullFrame(int nb_samples, bool flush) override;
  int EnableAll(bool on) override;

private:
  void RecordTime(int chain, const AVFrame& frame);

  static constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

  std::vector<std::pair<int64_t, int64_t>> gaps_;  // (start, length) in output samples
  int64_t next_in_pts_ = kNoTime;
  int64_t out_pts_ = 0;
  bool enabled_ = false;
};
