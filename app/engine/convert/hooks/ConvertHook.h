// The hook of an ordinary conversion: progress, frame-rate thinning and
// cancelling.
#pragma once

#include "app/engine/convert/MCStateMachine.h"

#include <cstdint>
#include <string>

namespace tw::engine {

class MCConvertTask;

// Stops the machine once the task's run flag is 0.
void StopIfCancelled(MCConvertTask* task, MCStateMachine* machine);

class ConvertHook : public IStateMachineHook {
public:
  explicit ConvertHook(MCConvertTask* owner) : task(owner) {}
  void StatePrepare(MCStateMachine* machine) override;

  MCConvertTask* task = nullptr;
  int64_t lastFrameIndex = -1;
  std::wstring name;
  int32_t readCountdown = 0;
  int32_t writeCountdown = 0;
  AVRational frameTimeBase{1, 25};
};

// Counts a pass down; true when a report is due (and the count restarts).
bool CountdownDue(int32_t& countdown, int32_t interval);

}  // namespace tw::engine
