/*
 * Fills the rows of the image list from CiImgItemList and forwards row button clicks to the
 * listener. GetView builds a panel's children from the template only once. It then fills them from
 * a copy of the item on every call. Each row's start and remove buttons carry the row index as
 * user data. Their handlers, attached once per button handle, read that index at click time, call
 * the listener, and refresh the list.
 */
#include "app/modules/imagegif/image/CiAdapterList.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {

// With withTip, the full text is also the tooltip, so values cut short in a narrow cell can still
// be read.
void SetRowText(ui::SWindow* w, const std::wstring& text, bool withTip = true) {
  if (!w) return;
  w->SetWindowText(text);
  if (withTip) w->SetAttribute(L"tip", text);
}

void SetRowAttr(ui::SWindow* w, std::wstring_view attr, const std::wstring& value) {
  if (w) w->SetAttribute(attr, value);
}

// What the status cell shows for an item's status.
struct StatusLook {
  // Whether the success or failure icon is shown, and which skin it uses.
  bool iconShown;
  const wchar_t* iconSkin;
  // Vertical offset of the status block, as a layout attribute value.
  const wchar_t* stateTop;
  const wchar_t* textLeft;
  const wchar_t* textClass;
  // Whether the progress bar is shown, and the skin of its filled part.
  bool progressShown;
  const wchar_t* progressSkin;
  // Whether the remove button is enabled. It is not enabled while the item runs.
  bool removable;
};

// Status codes are 1 done, 0 failed, −1 running, −2 idle and −3 queued. Any other code returns
// null and the status cell is left as it was.
const StatusLook* LookOf(int status) {
  static const StatusLook kDone{true, L"list_icon_success", L"10", L"4", L"ft-wryh-13--ct-08AF62", true, L"list_progress_bar_pos1", true};
  static const StatusLook kFailed{true, L"list_icon_fail", L"10", L"4", L"ft-wryh-13--ct-F64646", true, L"list_progress_bar_pos2", true};
  static const StatusLook kRunning{false, L"", L"10", L"0", L"ft-wryh-13--ct-000000", true, L"list_progress_bar_pos1", false};
  static const StatusLook kIdle{false, L"", L"14", L"0", L"ft-wryh-13--ct-017FFF", false, L"list_progress_bar_pos1", true};
  static const StatusLook kQueued{false, L"", L"10", L"0", L"ft-wryh-13--ct-000000", true, L"list_progress_bar_pos1", true};
  switch (status) {
    case 1: return &kDone;
    case 0: return &kFailed;
    case -1: return &kRunning;
    case -2: return &kIdle;
    case -3: return &kQueued;
    default: return nullptr;
  }
}

}  // namespace

int CiAdapterList::GetCount() { return list_ ? list_->GetCount() : 0; }

// Columns are named by index: "col0", "col1" and so on.
std::wstring CiAdapterList::GetColumnName(int column) { return tw::FormatWide(L"col%d", column); }

void CiAdapterList::GetView(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  if (!panel || !list_) return;
  // Panels that already have children are refilled, not rebuilt.
  if (panel->GetChildrenCount() == 0) panel->CreateChildrenFromNodes(templateNode.children);
  SubscribeRowButtons(panel);
  const CiImgItem item = list_->GetAt(row);
  auto find = [panel](const wchar_t* name) { return panel->FindChildByName(name); };

  ui::SWindow* name = find(L"imgname");
  if (name && tooltip_ && tooltipManager_) tooltipManager_->SetWindowTip(name, tooltip_);
  const std::wstring none = TrText(L"无");
  if (name) {
    name->SetWindowText(item.name.empty() ? none : item.name);
    // A named item's tooltip is its full path. An unnamed item shows the "none" text in both
    // places.
    name->SetAttribute(L"tip", item.name.empty() ? none : item.path);
  }
  SetRowText(find(L"imgsize"), item.sizeText.empty() ? L"loading..." : item.sizeText);
  // The output size has no tooltip and shows " --" until a size is known.
  SetRowText(find(L"zipsize"), item.outputSize == 0 ? L" --" : item.outputSizeText, false);
  SetRowText(find(L"imgresolute"), item.dimensionText.empty() ? L"loading..." : item.dimensionText);

  // progress is a fraction, so for example 0.42 shows as 42.
  const int percent = static_cast<int>(item.progress * 100);
  SetRowAttr(find(L"imgprogress"), L"value", std::to_wstring(percent));
  if (ui::SWindow* action = find(L"btn_lvstart")) {
    static const wchar_t* const kSkins[] = {L"list_btn_rerun", L"list_btn_cancel", L"list_btn_start"};
    static const wchar_t* const kTips[] = {L"重新开始", L"取消", L"开始"};
    // actionState −1, 0 and 1 select the rerun, cancel and start looks. Other values leave the
    // button's look as it was.
    if (item.actionState >= -1 && item.actionState <= 1) {
      action->SetAttribute(L"skin", kSkins[item.actionState + 1]);
      action->SetAttribute(L"tip", TrText(kTips[item.actionState + 1]));
      action->EnableWindow(true);
    }
    // The row is set on every fill, so a click reports the row the panel shows now.
    action->SetUserData(row);
  }

  if (const StatusLook* look = LookOf(item.status)) {
    ui::SWindow* status = find(L"winStatus");
    // Only a failed row gets the error code and message as its tooltip and a hand cursor. Other
    // rows get both cleared.
    if (item.status == 0) {
      SetRowAttr(status, L"tip", tw::FormatWide(TrText(L"错误代码：%d\n错误信息：%s"), item.resultCode, item.resultText));
      SetRowAttr(status, L"cursor", L"hand");
    } else {
      SetRowAttr(status, L"tip", L"");
      SetRowAttr(status, L"cursor", L"arrow");
    }
    if (ui::SWindow* icon = find(L"img_state")) {
      icon->SetVisible(look->iconShown);
      if (look->iconShown) icon->SetAttribute(L"skin", look->iconSkin);
    }
    SetRowAttr(find(L"win_image_state"), L"extend_top", look->stateTop);
    ui::SWindow* text = find(L"item_txt_status");
    // Failed and idle rows show a word, and every other shown status shows the percentage, for
    // example "42 %".
    const std::wstring statusText = item.status == 0    ? TrText(L"失败")
                                    : item.status == -2 ? TrText(L"待处理")
                                                        : tw::FormatWide(L"%d %%", percent);
    if (text) text->SetWindowText(statusText);
    SetRowAttr(text, L"extend_left", look->textLeft);
    SetRowAttr(text, L"class", look->textClass);
    if (ui::SWindow* bar = find(L"win_imgprogress")) {
      bar->SetVisible(look->progressShown);
      bar->SetAttribute(L"extend_top", look->progressShown ? L"4" : L"0");
    }
    SetRowAttr(find(L"imgprogress"), L"posSkin", look->progressSkin);
    if (ui::SWindow* remove = find(L"btn_lvremove")) remove->EnableWindow(look->removable);
  }
  // Set whether or not the status had a look, so remove always targets the shown row.
  if (ui::SWindow* remove = find(L"btn_lvremove")) remove->SetUserData(row);
}

void CiAdapterList::SubscribeRowButtons(ui::SWindow* panel) {
  using Handler = bool (CiAdapterList::*)(int);
  static constexpr std::pair<const wchar_t*, Handler> kButtons[] = {{L"btn_lvstart", &CiAdapterList::OnActionClick},
                                                                     {L"btn_lvremove", &CiAdapterList::OnRemoveClick}};
  for (const auto& [name, handler] : kButtons) {
    ui::SWindow* button = panel->FindChildByName(name);
    // The set is keyed by handle, so a button keeps its single handler however many times GetView
    // runs for its panel.
    if (button && subscribedButtons_.insert(button->GetHandle()).second) {
      button->SubscribeEvent(ui::kEvtCmd, [this, handler](ui::EventArgs& e) {
        // The member pointer chosen in the table is called with the row read from the sender at
        // click time.
        return (this->*handler)(static_cast<int>(e.sender->GetUserData()));
      });
    }
  }
}

bool CiAdapterList::OnActionClick(int row) {
  if (!list_ || !listener_) return false;
  // The listener returns the item's next action state, which is stored on the row. An out-of-range
  // row is skipped, but the list is still refreshed.
  if (row >= 0 && row < list_->GetCount()) {
    const CiImgItem item = list_->GetAt(row);
    const int state = listener_->OnConvertItem(row, item.path, item.actionState);
    list_->SetActionStateAt(row, state);
  }
  NotifyChanged();
  return true;
}

bool CiAdapterList::OnRemoveClick(int row) {
  if (!list_) return true;
  // False when there is no listener or it declines. The list is refreshed only after a removal the
  // listener accepted.
  if (!listener_ || !listener_->OnRemoveItem(row)) return false;
  NotifyChanged();
  return true;
}

}  // namespace tw::modules::imagegif
