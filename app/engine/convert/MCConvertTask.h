// The front of the conversion engine: converts one file (or joins several)
// on the caller's thread, reports progress to the owner's receiver and
// stops when the owner stores 0 in the run flag from any thread.
#pragma once

#include "app/engine/MCConvertParam.h"
#include "app/engine/MCError.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw::engine {

class IStateMachineHook;
class MCStateMachine;

class IProgressHandler {
public:
  virtual ~IProgressHandler() = default;
  virtual bool OnReadProgress(const std::wstring& name, int64_t done, int64_t total) = 0;
  virtual bool OnProgress(const std::wstring& name, int64_t done, int64_t total) = 0;
  virtual void OnMergeStep(int inputIndex, int nextState) = 0;
};

class MCConvertTask {
public:
  MCConvertTask();
  MCConvertTask(const MCConvertTask&) = delete;
  MCConvertTask& operator=(const MCConvertTask&) = delete;
  ~MCConvertTask();

  // 0 on success, else the run's error code. A failed or cancelled run
  // leaves no output file behind.
  int Convert(const std::string& input, const std::string& output, const MCConvertParam& param);
  int Merge(std::vector<std::string> inputs, const std::string& output, const MCConvertParam& param);
  MCError GetError() const;
  void Reset();

  bool ReportProgress(std::wstring name, int64_t done, int64_t total);
  bool ReportReadProgress(std::wstring name, int64_t done, int64_t total);

  // Non-zero: may run. The owner stores 0 to cancel; the same word stops
  // the machine's steps and the demuxer's blocking reads.
  std::atomic<int32_t> run{1};
  IProgressHandler* progress = nullptr;
  std::wstring displayName;
  int64_t convertDone = 0;
  int64_t convertTotal = 1;
  int64_t readDone = 0;
  int64_t readTotal = 1;
  std::unique_ptr<MCStateMachine> machine;
  std::unique_ptr<IStateMachineHook> hook;

private:
  bool Filter(int64_t& storedDone, int64_t& storedTotal, int64_t done, int64_t total);
  // Runs the kept machine again, or discards leftovers; true when a kept
  // machine ran.
  bool ResumeOrDiscard(int& result);
  int Finish(const std::wstring& reportName);
};

}  // namespace tw::engine
