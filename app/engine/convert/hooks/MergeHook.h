// The hook that joins several inputs into one output: the machine is set
// up once; at the end of each input its decoders are drained and the next
// input is opened in place of the old, its times moved behind what was
// written so far.
#pragma once

#include "app/engine/convert/MCStateMachine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::engine {

class MCConvertTask;

class MergeHook : public IStateMachineHook {
public:
  MergeHook(MCConvertTask* owner, std::vector<std::string> inputList, std::string output,
            int64_t timeLimit)
      : task(owner), inputs(std::move(inputList)), outputPath(std::move(output)), limit(timeLimit) {}
  void StatePrepare(MCStateMachine* machine) override;
  int32_t OpenNextInput(MCStateMachine* machine);

  MCConvertTask* task = nullptr;
  std::vector<std::string> inputs;
  std::string outputPath;
  std::wstring name;
  int64_t limit;
  int32_t inputIndex = 0;
  int64_t timeOffset = 0;
  std::array<int64_t, kMCSlots> maxPts{};
  int32_t cursor = -1;
  int32_t readCountdown = 0;
  int32_t writeCountdown = 0;
  int32_t doneCount = 0;
  bool firstPicturePending = true;
  std::array<bool, kMCSlots> done{};

private:
  void EndOfInput(MCStateMachine* machine);
  void AfterConvert(MCStateMachine* machine);
  void MarkDone(int slot);
};

}  // namespace tw::engine
