/*
 * Fills and edits the rows of an Office or PDF document list on top of TFileListAdapter. GetView
 * draws a row from its item: the name with the path as its tip, the size, then the status cell and
 * buttons that DocRowStatusOf computes. Rows come in through AddFiles on the UI thread or AddFile
 * on the loading thread, and both build items of the adapter's kind. RemoveAt takes a row out and
 * cancels its conversion if it is running. When the last row goes, ShowEmpty shows the hint and
 * disables the right panel.
 */
#include "app/modules/documents/lists/CPDocAdapter.h"

#include <memory>

#include "app/modules/documents/lists/DocRowStatus.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::ui;

namespace tw::modules::documents {

CPDocAdapter::CPDocAdapter(OfficeItemKind kind, ui::SWindow* emptyHint, ui::SWindow* rightPanel,
                           IDocControler* controller)
    : TFileListAdapter(controller), kind_(kind), emptyHint_(emptyHint), rightPanel_(rightPanel) {}

void CPDocAdapter::GetView(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  OfficeItemPtr item = ItemToDraw(row, panel, templateNode);
  if (!item) return;
  RouteTip(panel, L"itemFileName");
  SetText(panel, L"itemFileName", item->fileName);
  SetAttr(panel, L"itemFileName", L"tip", item->path);
  SetText(panel, L"itemSize", item->sizeText);
  SubscribeRowButton(panel, L"btnLvRemove", subscribedButtons_, [this](int r) { OnRemoveClicked(r); });
  SubscribeRowButton(panel, L"btnLvStart", subscribedButtons_, [this](int r) { OnStartClicked(r); });

  const DocRowStatus s = DocRowStatusOf(*item, &ui::TrCurrent);
  SetText(panel, L"itemCompressSize", s.resultSizeText);
  if (s.startSkinKnown) SetAttr(panel, L"btnLvStart", L"skin", s.startSkin);
  SetAttr(panel, L"proProgress", L"value", std::to_wstring(s.progress));
  // A status outside 0..3 stops here, so the status cell, icon, progress and remove button keep
  // what they showed before.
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
    // Remove is disabled only while the row is running (status 1).
    b->EnableWindow(s.editable);
    b->Invalidate();
  }
}

bool CPDocAdapter::MoveItems(int row, std::vector<int>& selection) {
  // Unlike the media list, an empty list reports the move as done too.
  MoveRows(row, selection);
  return true;
}

int CPDocAdapter::AddFiles(const std::vector<std::wstring>& paths) {
  return AddRows(paths, [this](const std::wstring& path) { return std::make_shared<CPOfficeItem>(path, kind_); });
}

bool CPDocAdapter::AddFile(const std::wstring& path) {
  // When Reserve fails, the path is not added and nothing is built; otherwise the item is built
  // and appended in a separate step.
  if (!rows_.Reserve(path)) return false;
  // Built off the lock: reading the size may take a while on a slow disk.
  rows_.Append(std::make_shared<CPOfficeItem>(path, kind_));
  return true;
}

void CPDocAdapter::RemoveAt(int row) {
  bool empty = false;
  OfficeItemPtr item = rows_.TakeAt(row, &empty);
  if (!item) return;
  // Status 1 is a running conversion, and state 1 asks the controller to cancel it before the row
  // is released.
  if (item->status.load() == 1 && controller_) controller_->ConvertOne(item, 1);
  // A worker still holding the item keeps it alive until it lets go.
  item->Release();
  PruneSelectionAfterRemove(row);
  NotifyChanged();
  // TakeAt reports through `empty` whether this removal left the list empty, so the hint appears
  // only then.
  if (empty) ShowEmpty(true);
  UpdateHeaderText();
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

}  // namespace tw::modules::documents
