// Reads a file's properties (container, duration, size, streams, tags)
// through the engine's demuxer, asking the MediaInfo library where FFmpeg
// cannot time the file or reports an implausible bit rate.
#pragma once

#include "app/engine/decode/MCDeMuxerBase.h"
#include "app/engine/probe/MCMediaInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tw::engine {

class MCMediaProbe {
public:
  // A new description the caller owns, or null when the file cannot be
  // opened or has no usable audio, video or subtitle stream.
  MCMediaInfo* Probe(const char* path);
  // Why the last Probe gave null, in the causes the pages word: the
  // demuxer's, or an unrecognised format for a file it opened without a
  // usable stream.
  core::FailCause FailureCause() const;

  std::unique_ptr<MCDeMuxerBase> demuxer;
  std::wstring path;
  // Cleared from another thread to abort a slow open.
  std::atomic<uint8_t> keepRunning{1};

private:
  MCMediaInfo* ReadMediaInfo();
};

}  // namespace tw::engine
