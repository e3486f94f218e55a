// One conversion from an input file to an output file.
//
// How data travels: StateDeMux reads one packet from the demuxer and finds
// its slot (0 video, 1 audio, 3 subtitles; 2 and 4 stay empty). A copied
// slot goes straight to StateMux. Otherwise StateDeCode hands the packet to
// the slot's decoder and takes one frame (or subtitle) out, StateConvert
// passes it through the slot's conversion stage (video filter graph, audio
// effect chain), StateEnCode feeds the encoder and takes one packet out,
// and StateMux writes it; StateMux then goes back to StateEnCode to drain
// the encoder, StateEnCode back to StateConvert to drain the stage, and so
// on up to StateDeMux. At the end of the input StateFlush drains each slot
// in turn (decoder, stage, encoder) and writes the trailer. Every failure
// ends in StateError, which collects the first stage error.
//
// A hook sees every step before it runs and may rewrite previousState,
// nextState and the data in flight; that is how progress, cancelling,
// frame-rate thinning, joining and reversing are done. Everything runs on
// the caller's thread.
#pragma once

#include "app/engine/FfmpegHandles.h"
#include "app/engine/MCConvertParam.h"
#include "app/engine/decode/MCDeCoderBase.h"
#include "app/engine/decode/MCDeMuxerBase.h"
#include "app/engine/MCError.h"
#include "app/engine/convert/MCAudioConvertBase.h"
#include "app/engine/convert/MCEnCoderBase.h"
#include "app/engine/convert/MCMuxerBase.h"
#include "app/engine/video/MCImageConvertBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/bsf.h>
}

namespace tw::engine {

enum MCStateId : int32_t {
  MC_STATE_INIT = 0,
  MC_STATE_DEMUX = 1,
  MC_STATE_DECODE = 2,
  MC_STATE_CONVERT = 3,
  MC_STATE_ENCODE = 4,
  MC_STATE_MUX = 5,
  MC_STATE_FLUSH = 6,
  MC_STATE_STOP = 7,
  MC_STATE_ERROR = 8,
};

constexpr int kMCSlots = 5;
constexpr int kMCVideoSlot = 0;
constexpr int kMCAudioSlot = 1;
constexpr int kMCSubtitleSlot = 3;

class MCStateMachine;

class StateBase {
public:
  virtual ~StateBase() = default;
  // One step; the result is informative only.
  virtual int32_t StateHandle(MCStateMachine* machine) = 0;
  virtual int32_t GetNextState() = 0;
  virtual int32_t GetStateId() = 0;
};

class IStateMachineHook {
public:
  virtual ~IStateMachineHook() = default;
  virtual void StatePrepare(MCStateMachine* machine) = 0;
};

struct BsfContextDeleter {
  void operator()(AVBSFContext* ctx) const { av_bsf_free(&ctx); }
};
using BsfContextPtr = std::unique_ptr<AVBSFContext, BsfContextDeleter>;

struct SubtitleDeleter {
  void operator()(AVSubtitle* subtitle) const {
    avsubtitle_free(subtitle);
    delete subtitle;
  }
};

class MCStateMachine {
public:
  MCStateMachine(const MCConvertParam& param, std::string inputPath, std::string outputPath);
  MCStateMachine(const MCStateMachine&) = delete;
  MCStateMachine& operator=(const MCStateMachine&) = delete;
  ~MCStateMachine();

  // Steps until the stop state or Stop; returns error.code. A stopped or
  // ended machine does nothing when run again.
  int32_t Run();
  // Interrupts the decoders; Run returns before the next step.
  void Stop();
  // Releases every stage; an output that never got its trailer is closed
  // as it stands.
  void Teardown();

  // The task's run flag, read by the demuxers' interrupt (not owned).
  void SetRunFlag(const std::atomic<int32_t>* flag) { runFlag = flag; }
  const std::atomic<int32_t>* RunFlag() const { return runFlag; }

  // Input duration in microseconds, or 0 when unknown.
  int64_t InputDuration() const;
  AVFormatContext* InputContext() const { return demuxer ? demuxer->Context() : nullptr; }
  AVFormatContext* OutputContext() const { return muxer ? muxer->Context() : nullptr; }
  StateBase* State(int32_t id) const { return states.at(id).get(); }

  std::unique_ptr<MCDeMuxerBase> demuxer;
  std::unique_ptr<MCMuxerBase> muxer;
  std::array<AVStream*, kMCSlots> inStreams{};
  std::array<AVStream*, kMCSlots> outStreams{};
  std::array<std::unique_ptr<MCEnCoderBase>, kMCSlots> encoders;
  std::array<std::unique_ptr<MCDeCoderBase>, kMCSlots> decoders;
  std::array<BsfContextPtr, kMCSlots> bitstreamFilters;
  std::array<bool, kMCSlots> filterEngaged{};
  std::array<bool, kMCSlots> streamCopy{};
  // Packets handed to the muxer, per slot.
  std::array<int64_t, kMCSlots> packetsWritten{};
  std::unique_ptr<MCImageConvertBase> videoConverter;
  std::unique_ptr<MCAudioConvertBase> audioConverter;
  MCConvertParam param;
  int32_t currentSlot = -1;
  int32_t previousState = MC_STATE_ERROR;
  int32_t nextState = MC_STATE_INIT;
  PacketPtr packet;
  FramePtr frame;
  AVSubtitle subtitle{};
  std::string inputPath;
  std::string outputPath;
  MCError error;
  int64_t startTime = 0;
  int64_t lastDts = 0;
  int64_t bytesRead = 0;
  // How far the packets read reach, in microseconds.
  int64_t readEnd = 0;
  int64_t inputSize = 0;
  bool running = true;
  IStateMachineHook* hook = nullptr;

private:
  std::map<int32_t, std::unique_ptr<StateBase>> states;
  const std::atomic<int32_t>* runFlag = nullptr;
};

// Frees what a subtitle record holds and leaves it empty.
void ClearSubtitleRecord(AVSubtitle& subtitle);

}  // namespace tw::engine
