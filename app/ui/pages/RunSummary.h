#pragma once
// The tip at the end of a mission page's run.
#include <functional>
#include <mutex>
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

// The first item that ended with an output, for the summary's OK.
template <class Items>
std::wstring FirstOutputOf(const Items& items) {
  for (const auto& item : items) {
    std::lock_guard lock(item->mutex);
    if (item->code == 0 && !item->outputPath.empty()) return item->outputPath;
  }
  return {};
}

}  // namespace tw::shell
