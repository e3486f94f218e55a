/*
 * Holds the step objects of one conversion in a map keyed by state id and drives them: each pass
 * of Run lets the hook look first, then runs the step for nextState and takes that step's own
 * successor. Teardown releases stages before the contexts they use, and the destructor calls it.
 */
#include "app/engine/convert/MCStateMachine.h"

#include "app/engine/convert/MCStates.h"

namespace tw::engine {

void ClearSubtitleRecord(AVSubtitle& subtitle) {
  avsubtitle_free(&subtitle);
  subtitle = AVSubtitle{};
}

MCStateMachine::MCStateMachine(const MCConvertParam& p, std::string input, std::string output)
    : param(p), packet(av_packet_alloc()), inputPath(std::move(input)),
      outputPath(std::move(output)) {
  // MC_STATE_STOP has no step object; Run leaves the loop before looking it up.
  states[MC_STATE_INIT] = std::make_unique<StateInit>();
  states[MC_STATE_DEMUX] = std::make_unique<StateDeMux>();
  states[MC_STATE_DECODE] = std::make_unique<StateDeCode>();
  states[MC_STATE_CONVERT] = std::make_unique<StateConvert>();
  states[MC_STATE_ENCODE] = std::make_unique<StateEnCode>();
  states[MC_STATE_MUX] = std::make_unique<StateMux>();
  states[MC_STATE_FLUSH] = std::make_unique<StateFlush>();
  states[MC_STATE_ERROR] = std::make_unique<StateError>();
}

MCStateMachine::~MCStateMachine() { Teardown(); }

void MCStateMachine::Teardown() {
  // Stages first (they may hold references into the contexts), then the
  // output and the input.
  videoConverter.reset();
  audioConverter.reset();
  for (auto& e : encoders) e.reset();
  for (auto& d : decoders) d.reset();
  for (auto& b : bitstreamFilters) b.reset();
  ClearSubtitleRecord(subtitle);
  frame.reset();
  if (packet) av_packet_unref(packet.get());
  muxer.reset();
  demuxer.reset();
  // Teardown leaves every pointer null, so a second call, as from the destructor, finds nothing
  // left to release.
  inStreams.fill(nullptr);
  outStreams.fill(nullptr);
}

void MCStateMachine::Stop() {
  for (auto& d : decoders) {
    if (d) d->SetInterrupt();
  }
  running = false;
}

int64_t MCStateMachine::InputDuration() const {
  const AVFormatContext* ctx = InputContext();
  // Zero and AV_NOPTS_VALUE both count as unknown.
  if (!ctx || ctx->duration == 0 || ctx->duration == AV_NOPTS_VALUE) return 0;
  return ctx->duration;
}

int32_t MCStateMachine::Run() {
  if (!packet) {
    error.Set(AVERROR(ENOMEM), "MCStateMachine::Run");
    return error.code;
  }
  while (running) {
    // The hook runs before the stop check, so it can end the run by setting nextState to
    // MC_STATE_STOP.
    if (hook) hook->StatePrepare(this);
    if (nextState == MC_STATE_STOP) break;
    auto it = states.find(nextState);
    if (it == states.end()) {
      // A hook asked for a state that does not exist: the run ends with an
      // error here, on this thread, instead of an exception.
      error.Set(AVERROR_BUG, "MCStateMachine::Run");
      nextState = MC_STATE_STOP;
      break;
    }
    StateBase* state = it->second.get();
    state->StateHandle(this);
    nextState = state->GetNextState();
    // previousState tells the hook and the next step which step just ran.
    previousState = state->GetStateId();
  }
  // Once nextState is MC_STATE_STOP, a later Run breaks at once and returns the same code unless
  // the hook changes nextState.
  return error.code;
}

}  // namespace tw::engine
