#pragma once
// Counting one run's results and deciding its summary. The summary follows
// what was counted: a run in which nothing finished (a stop before any file
// began) shows nothing, and a file that failed before it started still
// counts as failed.
#include <map>
#include <string>

#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"

namespace tw::modules::audiovideo {

struct CaRunStats {
  std::map<std::wstring, int> startedByExt;
  int started = 0;
  int succeeded = 0;
  int failed = 0;
  int cancelled = 0;

  void Reset() { *this = CaRunStats{}; }
  // UM_AUDIO_FILE_STARTED: the input's extension (when it has one) and the total.
  void CountStarted(const std::wstring& inputPath);
  // UM_AUDIO_FILE_DONE: cancelled, else failed (result not 0), else succeeded.
  void CountDone(const CaTaskNotify& notice);
};

enum class CaSummaryKind { None, Success, Failure, Partial };

struct CaRunSummary {
  CaSummaryKind kind = CaSummaryKind::None;
  int type = -1;       // the result dialog's type: 0 success, 1 failure, 3 partial
  std::wstring line1;  // translated and filled in
};

CaRunSummary MakeRunSummary(const CaRunStats& stats);

}  // namespace tw::modules::audiovideo
