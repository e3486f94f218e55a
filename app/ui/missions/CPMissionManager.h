#pragma once
// Missions of the video and GIF pages over media list items.
#include "app/ui/lists/CPInfoItem.h"
#include "app/ui/missions/TMissionManager.h"

namespace tw::ui {

class CPIMission : public TMission<CPInfoItem> {
 public:
  // Marks the item queued, with no result and progress yet.
  explicit CPIMission(InfoItemPtr it) : TMission<CPInfoItem>(std::move(it)) {
    item->progress.exchange(0);
    item->result.exchange(0);
    item->runState.exchange(1);
    std::lock_guard lock(item->mutex);
    item->statusText = L"--";
  }
};

using CPMissionCreateFactory = TMissionCreateFactory<CPInfoItem>;
using CPMissionManager = TMissionManager<CPInfoItem>;

}  // namespace tw::ui
