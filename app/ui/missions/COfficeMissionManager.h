#pragma once
// Missions of the Office and PDF pages over their document items. The pages
// share one manager design; queueing an item resets its outcome here, since
// these missions have no base that would.
#include <mutex>

#include "app/ui/lists/CPOfficeItem.h"
#include "app/ui/missions/TMissionManager.h"

namespace tw::ui {

struct OfficeQueueReset {
  // These pages show no summary of a run.
  static constexpr bool kKeepsResults = false;
  static void OnQueued(CPOfficeItem& item) {
    {
      std::lock_guard lock(item.mutex);
      item.code = 0;
      item.errorText.clear();
    }
    item.status.exchange(1);
    item.runState.exchange(1);
  }
};

using CPOfficeMission = TMission<CPOfficeItem>;
using CPOfficeMissionCreateFactory = TMissionCreateFactory<CPOfficeItem>;
using CPPDFMissionCreateFactory = TMissionCreateFactory<CPOfficeItem>;
using COfficeMissionManager = TMissionManager<CPOfficeItem, OfficeQueueReset>;
using CPDFMissionManager = TMissionManager<CPOfficeItem, OfficeQueueReset>;

}  // namespace tw::ui
