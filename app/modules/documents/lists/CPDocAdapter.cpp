#include "app/modules/documents/lists/CPDocAdapter.h"

#include <utility>

#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/lists/DocRowStatus.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/UiApp.h"

namespace tw::shell {

namespace {
void SetText(ui::SWindow* panel, std::wstring_view name, const std::wstring& text) {
  if (ui::SWindow* w = panel->FindChildByName(name)) w->SetWindowText(text);
}

void SetAttr(ui::SWindow* panel, std::wstring_view name, std::wstring_view attr, const std::wstring& value) {
  if (ui::SWindow* w = panel->FindChildByName(name)) w->SetAttribute(attr, value);
}

// Row of the item panel that holds the element; -1 outside a list.
int RowOfElement(ui::SWindow* element) {
  for (ui::SWindow* w = element; w; w = w->GetParent())
    if (auto* panel = dynamic_cast<SItemPanel*>(w)) return panel->GetRow();
  return -1;
}

bool Idle(const CPOfficeItem& item) {
  const int state = item.runState.load();
  return state == 0 || state == 2;
}
}  // namespace

CPDocAdapter::CPDocAdapter(OfficeItemKind kind, ui::SWindow* emptyHint, ui::SWindow* rightPanel,
                           IDocControler* controller)
    : kind_(kind), emptyHint_(emptyHint), rightPanel_(rightPanel), controller_(controller) {}

int CPDocAdapter::GetCount() {
  std::lock_guard lock(itemsMutex_);
  return static_cast<int>(items_.size());
}

OfficeItemPtr CPDocAdapter::ItemAt(int row) {
  std::lock_guard lock(itemsMutex_);
  if (row < 0 || row >= static_cast<int>(items_.size())) return nullptr;
  return items_[row];
}

std::vector<OfficeItemPtr> CPDocAdapter::Items() {
  std::lock_guard lock(itemsMutex_);
  return items_;
}

int CPDocAdapter::RowOfSeq(std::uint64_t seq) {
  std::lock_guard lock(itemsMutex_);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->seq == seq) return static_cast<int>(i);
  return -1;
}

std::wstring CPDocAdapter::GetColumnName(int column) { return tw::FormatWide(L"col%d", column + 1); }

void CPDocAdapter::GetView(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  OfficeItemPtr item = ItemAt(row);
  if (!item || !panel) return;
  if (panel->GetChildrenCount() == 0) panel->CreateChildrenFromNodes(templateNode.children);
  if (ui::SWindow* name = panel->FindChildByName(L"itemFileName"); name && tooltip_ && tooltipManager_)
    tooltipManager_->SetWindowTip(name, tooltip_);
  SetText(panel, L"itemFileName", item->fileName);
  SetAttr(panel, L"itemFileName", L"tip", item->path);
  SetText(panel, L"itemSize", item->sizeText);
  SubscribeRowButtons(panel);

  const DocRowStatus s = DocRowStatusOf(*item, &ui::TrCurrent);
  SetText(panel, L"itemCompressSize", s.resultSizeText);
  if (s.startSkinKnown) SetAttr(panel, L"btnLvStart", L"skin", s.startSkin);
  SetAttr(panel, L"proProgress", L"value", std::to_wstring(s.progress));
  if (!s.known) return;
  SetAttr(panel, L"winStatus", L"tip", s.tooltip);
  SetAttr(panel, L"winStatus", L"cursor", s.cursor);
  if (ui::SWindow* icon = panel->FindChildByName(L"iconStatus")) {
    icon->SetVisible(s.iconShown);
    if (s.iconShown) icon->SetAttribute(L"skin", s.iconSkin);
  }
  SetAttr(panel, L"winState", L"extend_top", s.stateTop);
  SetAttr(panel, L"itemTextStatus", L"extend_left", s.textLeft);
  SetText(panel, L"itemTextStatus", s.text);
  SetAttr(panel, L"itemTextStatus", L"class", s.textClass);
  if (ui::SWindow* w = panel->FindChildByName(L"winProgress")) {
    w->SetVisible(s.progressShown);
    w->SetAttribute(L"extend_top", s.progressTop);
  }
  SetAttr(panel, L"proProgress", L"posSkin", s.progressSkin);
  if (ui::SWindow* b = panel->FindChildByName(L"btnLvRemove")) {
    b->EnableWindow(s.editable);
    b->Invalidate();
  }
}

bool CPDocAdapter::MoveItems(int row, std::vector<int>& selection) {
  std::lock_guard lock(itemsMutex_);
  if (items_.empty()) return true;
  MoveBlock(items_, row, selection);
  return true;
}

int CPDocAdapter::AddFiles(const std::vector<std::wstring>& paths) {
  int added = 0;
  bool wasEmpty = false;
  {
    std::lock_guard lock(itemsMutex_);
    wasEmpty = items_.empty();
    for (const auto& path : paths) {
      if (!listedPaths_.insert(path).second) continue;
      items_.push_back(std::make_shared<CPOfficeItem>(path, kind_));
      ++added;
    }
  }
  if (wasEmpty && added > 0) ShowEmpty(false);
  NotifyChanged();
  UpdateHeaderText();
  return added;
}

bool CPDocAdapter::AddFile(const std::wstring& path) {
  {
    std::lock_guard lock(itemsMutex_);
    if (!listedPaths_.insert(path).second) return false;
  }
  // Built off the lock: reading the size may take a while on a slow disk.
  auto item = std::make_shared<CPOfficeItem>(path, kind_);
  std::lock_guard lock(itemsMutex_);
  items_.push_back(std::move(item));
  return true;
}

void CPDocAdapter::RemoveAt(int row) {
  OfficeItemPtr item;
  bool empty = false;
  {
    std::lock_guard lock(itemsMutex_);
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    item = items_[row];
    listedPaths_.erase(item->path);
    items_.erase(items_.begin() + row);
    empty = items_.empty();
  }
  if (item->status.load() == 1 && controller_) controller_->ConvertOne(item, 1);
  // A worker still holding the item keeps it alive until it lets go.
  item->Release();
  PruneSelectionAfterRemove(row);
  NotifyChanged();
  if (empty) ShowEmpty(true);
  UpdateHeaderText();
}

std::wstring CPDocAdapter::RemoveItem(const CPOfficeItem* item) {
  int row = -1;
  {
    std::lock_guard lock(itemsMutex_);
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) row = static_cast<int>(i);
  }
  if (row < 0) return {};
  std::wstring path = item->path;
  RemoveAt(row);
  return path;
}

void CPDocAdapter::RemoveAll() {
  std::vector<OfficeItemPtr> gone;
  {
    std::lock_guard lock(itemsMutex_);
    gone.swap(items_);
    listedPaths_.clear();
  }
  for (auto& item : gone) item->Release();
  PruneSelectionAll();
  ShowEmpty(true);
  UpdateHeaderText();
  NotifyChanged();
}

bool CPDocAdapter::StartAll() {
  std::vector<OfficeItemPtr> all = Items();
  if (all.empty()) return false;
  // A queued or running item keeps its state: resetting it would queue it a
  // second time while its first mission still runs.
  for (auto& item : all)
    if (item->runState.load() != 1) item->ResetRun();
  return controller_ ? controller_->StartAll(all) : false;
}

std::wstring CPDocAdapter::HeaderText() {
  const int n = GetCount();
  // The indent stays outside the translated text: pack entries are matched trimmed.
  const std::wstring indent = L"   ";
  if (n == 0) return indent + ui::TrCurrent(L"文件名称");
  return indent + tw::FormatWide(ui::TrCurrent(L"文件名称（%d）"), n);
}

void CPDocAdapter::UpdateHeaderText() {
  if (header_) header_->SetItemText(0, HeaderText());
}

void CPDocAdapter::ShowEmpty(bool empty) {
  if (emptyHint_) {
    emptyHint_->SetVisible(empty);
    emptyHint_->Invalidate();
  }
  if (rightPanel_) {
    rightPanel_->EnableWindow(!empty);
    rightPanel_->Invalidate();
  }
}

void CPDocAdapter::SubscribeRowButtons(ui::SWindow* panel) {
  using Handler = void (CPDocAdapter::*)(int);
  static constexpr std::pair<const wchar_t*, Handler> kButtons[] = {
      {L"btnLvRemove", &CPDocAdapter::OnRemoveClicked}, {L"btnLvStart", &CPDocAdapter::OnStartClicked}};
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

void CPDocAdapter::OnRemoveClicked(int row) {
  OfficeItemPtr item = ItemAt(row);
  auto prompt = GetUserPrompt();
  if (!item || !prompt) return;
  if (!Idle(*item)) {
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
    return;
  }
  if (prompt->ShowTip({TrText(L"提示"), {TrText(L"是否从列表中移除该文件？")}, TrText(L"确认"), TrText(L"取消")}) != 1)
    return;
  // Rows may have come or gone while the question was open: find the item
  // again, and keep it when its mission started meanwhile.
  if (!Idle(*item)) return;
  RemoveAt(RowOfSeq(item->seq));
}

void CPDocAdapter::OnStartClicked(int row) {
  OfficeItemPtr item = ItemAt(row);
  if (!item) return;
  if (controller_) controller_->ConvertOne(item, item->runState.load());
  NotifyItemChanged(row);
}

}  // namespace tw::shell
