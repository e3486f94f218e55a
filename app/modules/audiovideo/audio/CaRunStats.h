#pragma once
// The counts of one run of the compression queue and the summary they call
// for when the queue has drained.
#include <map>
#include <string>

namespace tw::shell {

struct CaRunStats {
  std::map<std::wstring, int> startedByExt;  // by the converted input's extension
  int started = 0;
  int succeeded = 0;
  int failed = 0;
  int cancelled = 0;

  void Reset() { *this = CaRunStats{}; }
};

enum class CaSummaryKind {
  kNone,     // no dialog: nothing ended with a result, or nothing succeeded and something was cancelled
  kSuccess,  // every finished file succeeded (cancelled ones aside)
  kFailure,  // every finished file failed and none was cancelled
  kPartial,  // some succeeded, some failed
};

struct CaSummary {
  CaSummaryKind kind = CaSummaryKind::kNone;
  std::wstring line;  // translated; empty for success
};

// Decided on the result counts alone: a run whose files were all stopped
// before they began (or that ended without any result) reports nothing.
CaSummary SummaryOf(const CaRunStats& stats, std::wstring (*translate)(const std::wstring&));

}  // namespace tw::shell
