/*
 * Binds list rows to the file store and pushes store edits back to the list. GetView reads a row's
 * fields by index, builds its reused panel from the template once, and applies AudioRowFace so
 * every state attribute is rewritten. Row buttons are subscribed once per element and find their
 * row through user data set on each bind. The update methods look a row up by key, change it in
 * the store and call Notify only when the shown state changed.
 */
#include "app/modules/audiovideo/audio/page/CAdapterFileList.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "app/modules/audiovideo/audio/page/AudioRowFace.h"
#include "app/modules/audiovideo/audio/page/IListItemClickListener.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

namespace {

// Adapts TrText to the plain function pointer that AudioRowFaceOf takes.
std::wstring Translate(const std::wstring& text) { return TrText(text); }

void SetTextAndTip(ui::SWindow* w, const std::wstring& text, const std::wstring& tip) {
  if (!w) return;
  w->SetWindowText(text);
  w->SetAttribute(L"tip", tip);
}

void SetAttr(ui::SWindow* w, std::wstring_view attr, const std::wstring& value) {
  if (w) w->SetAttribute(attr, value);
}

}  // namespace

int CAdapterFileList::GetCount() { return store_ ? static_cast<int>(store_->GetCount()) : 0; }

// Column n is named colN; for example, column 2 gives col2.
std::wstring CAdapterFileList::GetColumnName(int column) { return L"col" + std::to_wstring(column); }

void CAdapterFileList::SubscribeRowButtons(ui::SWindow* panel) {
  using Handler = bool (CAdapterFileList::*)(int);
  static constexpr std::pair<const wchar_t*, Handler> kButtons[] = {
      {L"btn_pause", &CAdapterFileList::OnStartCancelClicked}, {L"btn_remove", &CAdapterFileList::OnRemoveClicked}};
  for (const auto& [name, handler] : kButtons) {
    ui::SWindow* button = panel->FindChildByName(name);
    // insert(...).second is true only the first time a handle is seen, so each button gets a
    // single command handler although GetView runs on every redraw.
    if (button && subscribedButtons_.insert(button->GetHandle()).second) {
      button->SubscribeEvent(ui::kEvtCmd, [this, handler, button](ui::EventArgs&) {
        // The row is read from the button's user data at click time rather than captured, because
        // the panel is later rebound to other rows.
        return (this->*handler)(static_cast<int>(button->GetUserData()));
      });
    }
  }
}

void CAdapterFileList::GetView(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  if (!panel) return;
  // A fresh panel gets its children from the template once; reused panels keep theirs.
  if (panel->GetChildrenCount() == 0) panel->CreateChildrenFromNodes(templateNode.children);
  const CaFileRow r = store_ ? store_->GetAt(static_cast<std::size_t>(row)).row : CaFileInfo{}.row;
  auto find = [panel](const wchar_t* name) { return panel->FindChildByName(name); };
  ui::SWindow* name = find(L"txt_item_fileName");
  if (name && tooltip_ && tooltipManager_) tooltipManager_->SetWindowTip(name, tooltip_);
  if (r.name.empty())
    SetTextAndTip(name, TrText(L"无"), TrText(L"无"));
  else
    SetTextAndTip(name, r.name, r.key);
  // Size and duration show loading... until the store holds their text.
  const std::wstring loading = L"loading...";
  SetTextAndTip(find(L"txt_item_size"), r.sizeText.empty() ? loading : r.sizeText,
                r.sizeText.empty() ? loading : r.sizeText);
  SetTextAndTip(find(L"txt_item_duration"), r.durationText.empty() ? loading : r.durationText,
                r.durationText.empty() ? loading : r.durationText);
  SetTextAndTip(find(L"txt_item_result"), r.statusText, r.statusText);

  ui::SWindow* pause = find(L"btn_pause");
  // An unknown button state gives an empty skin, which leaves the button's skin and enabled state
  // untouched.
  if (const std::wstring skin = AudioRowButtonSkin(r.button); pause && !skin.empty()) {
    pause->SetAttribute(L"skin", skin);
    pause->EnableWindow(true);
  }
  // The value is truncated, not rounded: progress 0.999 shows 99.
  const int percent = static_cast<int>(r.progress * 100.0);
  SetAttr(find(L"transformProgress"), L"value", std::to_wstring(percent));

  const AudioRowFace f = AudioRowFaceOf(r.status, percent, r.errorCode, r.errorMessage, &Translate);
  ui::SWindow* text = find(L"item_txt_status");
  // This is applied outside the known check, so an unknown status still resets the indent.
  SetAttr(text, L"extend_left", f.textLeft);
  if (f.known) {
    SetAttr(find(L"winStatus"), L"tip", f.tip);
    SetAttr(find(L"winStatus"), L"cursor", f.cursor);
    if (ui::SWindow* icon = find(L"img_state")) {
      icon->SetVisible(f.iconShown);
      if (!f.iconSkin.empty()) icon->SetAttribute(L"skin", f.iconSkin);
    }
    SetAttr(find(L"win_audio_state"), L"extend_top", f.stateTop);
    if (text) text->SetWindowText(f.text);
    SetAttr(text, L"class", f.textClass);
    if (ui::SWindow* progress = find(L"win_transformProgress")) {
      progress->SetVisible(f.progressShown);
      progress->SetAttribute(L"extend_top", f.progressTop);
    }
    SetAttr(find(L"transformProgress"), L"posSkin", f.progressSkin);
    if (ui::SWindow* remove = find(L"btn_remove")) remove->EnableWindow(f.removable);
  }
  // Both buttons get the row index on each bind, since their handlers read it only when clicked.
  if (pause) pause->SetUserData(row);
  if (ui::SWindow* remove = find(L"btn_remove")) remove->SetUserData(row);
  SubscribeRowButtons(panel);
}

bool CAdapterFileList::UpdateProgress(const std::wstring& key, double fraction) {
  if (!store_) return false;
  const double before = store_->SetProgress(key, fraction);
  // Only a change in the whole percentage counts: 0.451 to 0.458 both give 45 and return false,
  // while 0.458 to 0.46 gives 46 and returns true. A negative previous value from the store
  // returns false.
  return before >= 0 && static_cast<int>(before * 100) != static_cast<int>(fraction * 100);
}

bool CAdapterFileList::SetStatus(const std::wstring& key, int status) {
  if (!store_ || store_->IndexOf(key) < 0) return false;
  // SetStatus returns the previous status, and the list redraws only when it differed; a stored
  // key still returns true.
  if (store_->SetStatus(key, status) != status) Notify();
  return true;
}

void CAdapterFileList::MarkFinished(const std::wstring& key) {
  if (!store_ || store_->IndexOf(key) < 0) return;
  // A negative return from SetButton means no redraw.
  if (store_->SetButton(key, kCaButtonRerun) >= 0) Notify();
}

void CAdapterFileList::SetStatusText(const std::wstring& key, const std::wstring& text) {
  if (!store_ || store_->IndexOf(key) < 0) return;
  const std::wstring before = store_->SwapStatusText(key, text);
  // The list redraws only when a previous, non-empty text was replaced by a different one, so the
  // first text set causes no redraw.
  if (!before.empty() && before != text) Notify();
}

void CAdapterFileList::SetOutputPath(const std::wstring& key, const std::wstring& path) {
  // The path is stored without a redraw; GetView shows no output path.
  if (store_ && store_->IndexOf(key) >= 0) store_->SetOutputPath(key, path);
}

void CAdapterFileList::SetError(const std::wstring& key, int code, const std::wstring& message) {
  if (!store_ || store_->IndexOf(key) < 0) return;
  store_->SetError(key, code, message);
  // The list redraws unconditionally after the error is stored.
  Notify();
}

bool CAdapterFileList::OnStartCancelClicked(int row) {
  if (!store_ || !listener_) return false;
  if (row >= 0 && row < GetCount()) {
    const CaFileRow r = store_->GetAt(static_cast<std::size_t>(row)).row;
    // The listener turns the current button state into the new one (1 start, 0 cancel, -1 rerun),
    // which the store keeps by row index; an out-of-range row only redraws.
    store_->SetButtonAt(static_cast<std::size_t>(row), listener_->OnConvertItem(row, r.key, r.button));
  }
  Notify();
  return true;
}

bool CAdapterFileList::OnRemoveClicked(int row) {
  if (!store_) return true;
  if (!listener_) return false;
  // The list redraws only when the listener reports that the row left the list; otherwise the
  // click counts as not handled.
  if (!listener_->OnRemoveItem(row)) return false;
  Notify();
  return true;
}

}  // namespace tw::modules::audiovideo
