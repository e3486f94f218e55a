#pragma once
// The tip at the end of a mission page's run.
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::shell {

struct RunCounts {
  int succeeded = 0;
  int done = 0;
  int cancelled = 0;
  int failed = 0;
};

// The failure tip when nothing succeeded and nothing was cancelled, else the
// counts (nothing when every mission was cancelled); OK on the counts
// selects the first output in the file manager. `mixedKey` is the page's
// text for successes with failures.
void ShowRunSummary(tw::HWND main, const RunCounts& counts, const wchar_t* mixedKey,
                    const std::function<std::wstring()>& firstOutput);

}  // namespace tw::shell
