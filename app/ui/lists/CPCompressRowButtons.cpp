// The media rows' own buttons: per-file settings (remove and start are shared).
#include "app/ui/lists/CPCompressAdapter.h"

#include "app/ui/lists/RowButtons.h"

namespace tw::ui {

// For example, 1920×1080 gives 2,073,600 pixels. A source of 1500 kbps (1,500,000, which is lower)
// gives 70% floored to a thousand, 1,050,000; a source of 3000 kbps gives 2,073,600.
std::int64_t VideoSettingsCeiling(int width, int height, std::int64_t videoKbps) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  if (videoKbps * 1000 < pixels) return videoKbps * 1000 / 10 * 7 / 1000 * 1000;
  return pixels;
}

void CPCompressAdapter::SubscribeRowButtons(ui::SWindow* panel) {
  // subscribedButtons_ keeps a reused panel's buttons from being subscribed twice.
  SubscribeRowButton(panel, L"btn_lvremove", subscribedButtons_, [this](int row) { OnRemoveClicked(row); });
  SubscribeRowButton(panel, L"btn_lvstart", subscribedButtons_, [this](int row) { OnStartClicked(row); });
  SubscribeRowButton(panel, L"btn_lvsetting", subscribedButtons_, [this](int row) { OnSettingsClicked(row); });
}

void CPCompressAdapter::OnSettingsClicked(int row) {
  InfoItemPtr item = ItemAt(row);
  if (!item || !settings_) return;
  std::int64_t ceiling = 0;
  {
    std::lock_guard lock(item->mutex);
    // Width, height and source rate are mutex-guarded, so they are read under the lock.
    ceiling = VideoSettingsCeiling(item->width, item->height, item->videoKbps);
  }
  const bool ok = settings_(*item, ceiling) == 1;
  // The dialog was modal: the row may have moved meanwhile.
  const int now = RowOfSeq(item->seq);
  // The item's current run state is passed on, so 0 or 2 queues it and 1 cancels it.
  if (ok && now >= 0 && controller_) controller_->ConvertOne(item, item->runState.load());
  if (now >= 0) NotifyItemChanged(now);
}

}  // namespace tw::ui
