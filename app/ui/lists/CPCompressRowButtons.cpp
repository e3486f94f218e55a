// The buttons of a media row: remove, start or cancel, and per-file settings.
#include "app/ui/lists/CPCompressAdapter.h"

#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"

namespace tw::shell {

namespace {
// Row of the item panel that holds the element; -1 outside a list.
int RowOfElement(ui::SWindow* element) {
  for (ui::SWindow* w = element; w; w = w->GetParent())
    if (auto* panel = dynamic_cast<SItemPanel*>(w)) return panel->GetRow();
  return -1;
}

bool Idle(const CPInfoItem& item) {
  const int state = item.runState.load();
  return state == 0 || state == 2;
}
}  // namespace

std::int64_t VideoSettingsCeiling(int width, int height, std::int64_t videoKbps) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  if (videoKbps * 1000 < pixels) return videoKbps * 1000 / 10 * 7 / 1000 * 1000;
  return pixels;
}

void CPCompressAdapter::SubscribeRowButtons(ui::SWindow* panel) {
  using Handler = void (CPCompressAdapter::*)(int);
  static constexpr std::pair<const wchar_t*, Handler> kButtons[] = {
      {L"btn_lvremove", &CPCompressAdapter::OnRemoveClicked},
      {L"btn_lvstart", &CPCompressAdapter::OnStartClicked},
      {L"btn_lvsetting", &CPCompressAdapter::OnSettingsClicked}};
  for (const auto& [name, handler] : kButtons) {
    ui::SWindow* button = panel->FindChildByName(name);
    if (button && subscribedButtons_.insert(button->GetHandle()).second) {
      button->SubscribeEvent(ui::kEvtCmd, [this, handler](ui::EventArgs& e) {
        (this->*handler)(RowOfElement(e.sender));
        return true;
      });
    }
  }
}

void CPCompressAdapter::OnRemoveClicked(int row) {
  InfoItemPtr item = ItemAt(row);
  auto prompt = GetUserPrompt();
  if (!item || !prompt) return;
  if (!Idle(*item)) {
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
    return;
  }
  if (prompt->ShowTip({TrText(L"提示"), {TrText(L"是否从列表中移除该文件？")}, TrText(L"确认"), TrText(L"取消")}) != 1)
    return;
  // Rows may have come or gone while the question was open: find the item again,
  // and keep it when its mission started meanwhile.
  if (!Idle(*item)) return;
  RemoveAt(RowOfSeq(item->seq));
}

void CPCompressAdapter::OnStartClicked(int row) {
  InfoItemPtr item = ItemAt(row);
  if (!item) return;
  if (controller_) controller_->ConvertOne(item, item->runState.load());
  NotifyItemChanged(row);
}

void CPCompressAdapter::OnSettingsClicked(int row) {
  InfoItemPtr item = ItemAt(row);
  if (!item || !settings_) return;
  std::int64_t ceiling = 0;
  {
    std::lock_guard lock(item->mutex);
    ceiling = VideoSettingsCeiling(item->width, item->height, item->videoKbps);
  }
  const bool ok = settings_(*item, ceiling) == 1;
  // The dialog was modal: the row may have moved meanwhile.
  const int now = RowOfSeq(item->seq);
  if (ok && now >= 0 && controller_) controller_->ConvertOne(item, item->runState.load());
  if (now >= 0) NotifyItemChanged(now);
}

}  // namespace tw::shell
