// The hook that writes the input backwards: the input is read forwards in
// segments of about five seconds from its end towards its start; each
// segment's decoded frames are stacked and handed to the stages last-first.
#pragma once

#include "app/engine/convert/MCStateMachine.h"
#include "app/engine/convert/hooks/MCFrameStack.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace tw::engine {

class MCConvertTask;

class UpEndHook : public IStateMachineHook {
public:
  explicit UpEndHook(MCConvertTask* owner) : task(owner) {}
  void StatePrepare(MCStateMachine* machine) override;
  int32_t SeekBack(MCStateMachine* machine);

  MCConvertTask* task = nullptr;
  int64_t segmentStart = std::numeric_limits<int64_t>::max();
  int64_t segmentEnd = std::numeric_limits<int64_t>::max();
  int32_t doneCount = 0;
  int32_t cursor = -1;
  bool finished = false;
  std::array<bool, kMCSlots> done{};
  int32_t writeCountdown = 0;
  MCFrameStack videoStack;
  MCFrameStack audioStack;
  std::wstring name;
  bool skipFirstAudio = false;

private:
  void TakeDecodedFrame(MCStateMachine* machine);
  void FlushNextDecoder(MCStateMachine* machine);
  void EmitSegment(MCStateMachine* machine);
};

}  // namespace tw::engine
