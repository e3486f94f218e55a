// The eight states of the conversion machine (see MCStateMachine.h).
#pragma once

#include "app/engine/convert/MCStateMachine.h"

#include <array>
#include <cstdint>

namespace tw::engine {

// Keeps the next state chosen by its last step.
class StateSimple : public StateBase {
public:
  int32_t GetNextState() override { return next; }

protected:
  int32_t next = MC_STATE_STOP;
};

class StateInit : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_INIT; }
};

class StateDeMux : public StateBase {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetNextState() override { return next; }
  int32_t GetStateId() override { return MC_STATE_DEMUX; }
  // Forgets the timestamp history (a new input follows).
  void ResetTimestamps();

  std::array<int64_t, kMCSlots> lastPts{};
  std::array<int64_t, kMCSlots> lastDts{};
  std::array<int64_t, kMCSlots> nextDts{};
  bool offsetSet = false;
  int64_t tsOffset = 0;
  int32_t next = MC_STATE_DEMUX;
  int32_t attachedPicMode = -1;

private:
  int readErrors = 0;
  void CorrectTimestamps(MCStateMachine* machine, int slot, AVStream* stream);
};

class StateDeCode : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_DECODE; }
};

class StateConvert : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_CONVERT; }
};

class StateEnCode : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_ENCODE; }
};

class StateMux : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_MUX; }
};

class StateFlush : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetStateId() override { return MC_STATE_FLUSH; }

  int32_t cursor = -1;
};

class StateError : public StateSimple {
public:
  int32_t StateHandle(MCStateMachine* machine) override;
  int32_t GetNextState() override { return MC_STATE_STOP; }
  int32_t GetStateId() override { return MC_STATE_ERROR; }
};

// Options that let a decoder use FFmpeg's own frame and slice threads.
DictionaryPtr DecoderThreadOptions();
// The codec's subtitles are text, not pictures.
bool IsTextSubtitleCodec(int codec_id);

// The stream setup of StateInit: opens input and output and maps the slots.
int SetUpStreams(MCStateMachine* machine, MCEffectParam& effects, std::string& embeddedSubtitleFile,
                 int32_t& streamRotation);
// Creates the audio and video stages and the copy bit-stream filter.
int SetUpConverters(MCStateMachine* machine, const MCEffectParam& effects,
                    std::string embeddedSubtitleFile, int32_t streamRotation);

}  // namespace tw::engine
