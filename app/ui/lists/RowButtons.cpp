/*
 * Helpers the list adapters share for their row panels: finding a clicked element's row, the
 * header's count text, wiring row buttons once per element and the remove confirmation.
 */
#include "app/ui/lists/RowButtons.h"

#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::core;

namespace tw::ui {

int RowOfElement(ui::SWindow* element) {
  // Walks up from the element through its parents, so a click on a nested child still finds the
  // enclosing item panel.
  for (ui::SWindow* w = element; w; w = w->GetParent())
    if (auto* panel = dynamic_cast<SItemPanel*>(w)) return panel->GetRow();
  return -1;
}

std::wstring ListHeaderText(int rows) {
  // The indent stays outside the translated text: pack entries are matched trimmed.
  const std::wstring indent = L"   ";
  if (rows == 0) return indent + ui::TrCurrent(L"文件名称");
  return indent + tw::FormatWide(ui::TrCurrent(L"文件名称（%d）"), rows);
}

void SubscribeRowButton(ui::SWindow* panel, const wchar_t* name, std::set<int>& subscribed,
                        std::function<void(int row)> handler) {
  ui::SWindow* button = panel->FindChildByName(name);
  // A reused panel reports a handle already in the set, so the insert fails and no second handler
  // is attached.
  if (!button || !subscribed.insert(button->GetHandle()).second) return;
  button->SubscribeEvent(ui::kEvtCmd, [handler = std::move(handler)](ui::EventArgs& e) {
    handler(RowOfElement(e.sender));
    return true;
  });
}

bool ConfirmRowRemoval(bool idle) {
  auto prompt = GetUserPrompt();
  if (!prompt) return false;
  if (!idle) {
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
    return false;
  }
  // Only a return of 1 from the two-button tip counts as confirmed; cancel gives false.
  return prompt->ShowTip({TrText(L"提示"), {TrText(L"是否从列表中移除该文件？")}, TrText(L"确认"), TrText(L"取消")}) == 1;
}

}  // namespace tw::ui
