#pragma once
// The end of an image run: one result dialog chosen from the run's counters,
// with the way to the first good output or to the result page, and the
// counters cleared for the next run whatever was shown.
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::modules::imagegif {

class CiImgItemList;

struct ImageRunCounters {
  int started = 0;
  int succeeded = 0;
  int failed = 0;
  int cancelled = 0;
  void Clear() { *this = ImageRunCounters(); }
};

// Shows the result dialog (none when nothing started, or when nothing
// succeeded and something was cancelled); its button selects the first good
// output in the file manager, or, after a run where everything failed, opens `resultPageUrl`
// through `openUrl` (when both are set). The counters are zero afterwards.
void ShowImageRunSummary(ImageRunCounters& counters, const CiImgItemList& list, tw::HWND owner,
                         const std::wstring& resultPageUrl, const std::function<void(const std::wstring&)>& openUrl);

}  // namespace tw::modules::imagegif
