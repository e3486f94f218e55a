/*
 * Runs one conversion or one join per call on a state machine it owns, with a hook that steers it:
 * UpEndHook when the effects ask for reverse, ConvertHook otherwise, MergeHook for joins. A
 * machine and hook kept from an earlier call are run again instead of building new ones. Finish
 * runs the machine, removes a created output after a failure or cancel, and then either prints the
 * error or sends a closing 100/100 report. Both report methods pass through Filter, which keeps
 * separate counters for reading and for converting.
 */
#include "app/engine/convert/MCConvertTask.h"

#include "app/engine/FfmpegGlobal.h"
#include "app/engine/MediaText.h"
#include "app/engine/convert/MCStateMachine.h"
#include "app/engine/convert/hooks/ConvertHook.h"
#include "app/engine/convert/hooks/MergeHook.h"
#include "app/engine/convert/hooks/UpEndHook.h"

#include <cstdio>
#include <limits>
#include <unistd.h>

namespace tw::engine {

MCConvertTask::MCConvertTask() = default;

MCConvertTask::~MCConvertTask() { Reset(); }

// Totals drop to 0 here, not to the 1 they start at, so the first ratio Filter computes afterwards
// is 0/0, a NaN that never compares greater, and the first report always passes. Storing 1 in run
// re-arms a task whose owner cancelled it.
void MCConvertTask::Reset() {
  if (machine) machine->Teardown();
  machine.reset();
  hook.reset();
  convertDone = convertTotal = readDone = readTotal = 0;
  run = 1;
}

MCError MCConvertTask::GetError() const { return machine ? machine->error : MCError{}; }

// Only a machine paired with a hook counts as kept; a lone machine is torn down.
bool MCConvertTask::ResumeOrDiscard(int& result) {
  if (machine && hook) {
    result = machine->Run();
    return true;
  }
  if (machine) machine->Teardown();
  machine.reset();
  hook.reset();
  return false;
}

int MCConvertTask::Finish(const std::wstring& reportName) {
  const int result = machine->Run();
  const bool cancelled = run.load() == 0;
  // An output that WriteHead never created is left alone; a created one is closed by Teardown
  // before unlink removes it.
  if ((result != 0 || cancelled) && machine->muxer && machine->muxer->FileOpened()) {
    // Close the output before it is removed; nothing partial is left.
    const std::string output = machine->outputPath;
    machine->Teardown();
    unlink(output.c_str());
  }
  const MCError& e = machine->error;
  // With an error message the task prints it and its place to stdout and skips the closing report.
  if (!e.message.empty()) {
    std::fputs(e.message.c_str(), stdout);
    std::fputs(e.where.c_str(), stdout);
    std::fflush(stdout);
    return result;
  }
  ReportProgress(reportName, 100, 100);
  return result;
}

int MCConvertTask::Convert(const std::string& input, const std::string& output,
                           const MCConvertParam& param) {
  EnsureFfmpegRegistered();
  int result = 0;
  // A kept machine runs again with its own paths, so the input, output and param given here are
  // then not used.
  if (ResumeOrDiscard(result)) return result;
  machine = std::make_unique<MCStateMachine>(param, input, output);
  machine->SetRunFlag(&run);
  if (param.effects.reverse) {
    hook = std::make_unique<UpEndHook>(this);
  } else {
    hook = std::make_unique<ConvertHook>(this);
  }
  machine->hook = hook.get();
  return Finish(Utf8ToWString(input));
}

int MCConvertTask::Merge(std::vector<std::string> inputs, const std::string& output,
                         const MCConvertParam& param) {
  if (inputs.empty()) return 0;
  EnsureFfmpegRegistered();
  int result = 0;
  if (ResumeOrDiscard(result)) return result;
  // The machine is set up from the second input when there is one; a single
  // input is its own set-up.
  const std::string& setup = inputs.size() > 1 ? inputs[1] : inputs[0];
  machine = std::make_unique<MCStateMachine>(param, setup, output);
  machine->SetRunFlag(&run);
  // With no time ranges the join has no limit; otherwise the end of the first range bounds it.
  const int64_t limit = param.timeRanges.empty() ? std::numeric_limits<int64_t>::max()
                                                 : param.timeRanges.front().end;
  hook = std::make_unique<MergeHook>(this, inputs, output, limit);
  machine->hook = hook.get();
  return Finish(Utf8ToWString(inputs.back()));
}

namespace {

// A source may hold more than its header promised; the count never shows
// more than the whole, so the closing 100/100 is never "lower".
int64_t Clamped(int64_t done, int64_t total) { return total > 0 && done > total ? total : done; }

}  // namespace

bool MCConvertTask::Filter(int64_t& storedDone, int64_t& storedTotal, int64_t done, int64_t total) {
  if (!progress || run.load() == 0) return false;
  const double before = static_cast<double>(storedDone) / static_cast<double>(storedTotal);
  const double now = static_cast<double>(done) / static_cast<double>(total);
  if (before > now) return false;
  storedDone = done;
  storedTotal = total;
  return true;
}

bool MCConvertTask::ReportProgress(std::wstring name, int64_t done, int64_t total) {
  done = Clamped(done, total);
  if (!Filter(convertDone, convertTotal, done, total)) return false;
  return progress->OnProgress(displayName.empty() ? name : displayName, done, total);
}

bool MCConvertTask::ReportReadProgress(std::wstring name, int64_t done, int64_t total) {
  done = Clamped(done, total);
  if (!Filter(readDone, readTotal, done, total)) return false;
  return progress->OnReadProgress(displayName.empty() ? name : displayName, done, total);
}

}  // namespace tw::engine
