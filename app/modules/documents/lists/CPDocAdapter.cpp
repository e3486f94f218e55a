#include "app/modules/documents/lists/CPDocAdapter.h"

#include <utility>

#include "app/modules/documents/lists/DocRowStatus.h"
#include "app/ui/lists/RowButtons.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "platform/base/WideFormat.h"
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

bool Idle(const CPOfficeItem& item) {
  const int state = item.runState.load();
  return state == 0 || state == 2;
}
}  // namespace

CPDocAdapter::CPDocAdapter(OfficeItemKind kind, ui::SWindow* emptyHint, ui::SWindow* rightPanel,
                           IDocControler* controller)
    : kind_(kind), emptyHint_(emptyHint), rightPanel_(rightPanel), controller_(controller) {}

int CPDocAdapter::GetCount() { return rows_.Count(); }

OfficeItemPtr CPDocAdapter::ItemAt(int row) { return rows_.At(row); }

std::vector<OfficeItemPtr> CPDocAdapter::Items() { return rows_.All(); }

int CPDocAdapter::RowOfSeq(std::uint64_t seq) { return rows_.RowOfSeq(seq); }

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
  SubscribeRowButton(panel, L"btnLvRemove", subscribedButtons_, [this](int r) { OnRemoveClicked(r); });
  SubscribeRowButton(panel, L"btnLvStart", subscribedButtons_, [this](int r) { OnStartClicked(r); });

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
  rows_.Reorder([&](std::vector<OfficeItemPtr>& items) {
    if (!items.empty()) MoveBlock(items, row, selection);
  });
  return true;
}

int CPDocAdapter::AddFiles(const std::vector<std::wstring>& paths) {
  bool wasEmpty = false;
  const int added = rows_.AddNew(
      paths, [this](const std::wstring& path) { return std::make_shared<CPOfficeItem>(path, kind_); }, &wasEmpty);
  if (wasEmpty && added > 0) ShowEmpty(false);
  NotifyChanged();
  UpdateHeaderText();
  return added;
}

bool CPDocAdapter::AddFile(const std::wstring& path) {
  if (!rows_.Reserve(path)) return false;
  // Built off the lock: reading the size may take a while on a slow disk.
  rows_.Append(std::make_shared<CPOfficeItem>(path, kind_));
  return true;
}

void CPDocAdapter::RemoveAt(int row) {
  bool empty = false;
  OfficeItemPtr item = rows_.TakeAt(row, &empty);
  if (!item) return;
  if (item->status.load() == 1 && controller_) controller_->ConvertOne(item, 1);
  // A worker still holding the item keeps it alive until it lets go.
  item->Release();
  PruneSelectionAfterRemove(row);
  NotifyChanged();
  if (empty) ShowEmpty(true);
  UpdateHeaderText();
}

std::wstring CPDocAdapter::RemoveItem(const CPOfficeItem* item) {
  const int row = rows_.RowOf(item);
  if (row < 0) return {};
  std::wstring path = item->path;
  RemoveAt(row);
  return path;
}

void CPDocAdapter::RemoveAll() {
  for (auto& item : rows_.TakeAll()) item->Release();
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

std::wstring CPDocAdapter::HeaderText() { return ListHeaderText(GetCount()); }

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

void CPDocAdapter::OnRemoveClicked(int row) {
  OfficeItemPtr item = ItemAt(row);
  if (!item || !ConfirmRowRemoval(Idle(*item))) return;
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
