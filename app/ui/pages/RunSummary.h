#pragma once
// The result dialog at the end of a module page's run.
#include <functional>
#include <mutex>
#include <string>

#include "app/ui/dialogs/SDlgTipH.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

struct RunCounts {
  int succeeded = 0;
  int done = 0;
  int cancelled = 0;
  int failed = 0;
};

// The result dialog of the face with `line` (empty keeps the face's own
// text), title "提示" and the buttons "确认"/"取消", modal over the window
// the dialog registry names; its end code (1: the face's button).
int ShowRunResult(SDlgTipHType type, const std::wstring& line);

// The summary of the GIF, video, PDF and Office pages: the failure face
// when nothing succeeded and nothing was cancelled (its button opens the
// contact page), else the counts (nothing when every mission was
// cancelled), all done or partly done; the counts' button selects the first
// output in the file manager. `mixedKey` is the page's text for successes
// with failures.
void ShowRunSummary(tw::HWND main, const RunCounts& counts, const wchar_t* mixedKey,
                    const std::function<std::wstring()>& firstOutput);

// The first item that ended with an output, for the summary's button.
template <class Items>
std::wstring FirstOutputOf(const Items& items) {
  for (const auto& item : items) {
    std::lock_guard lock(item->mutex);
    if (item->code == 0 && !item->outputPath.empty()) return item->outputPath;
  }
  return {};
}

}  // namespace tw::ui
