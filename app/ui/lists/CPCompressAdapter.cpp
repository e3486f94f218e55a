/*
 * Draws and edits the rows of the media list. GetView fills a row panel from its item: it reads
 * the mutex-guarded texts and numbers under the item's lock and takes everything else from
 * RowStatusOf. Rows enter in one of two ways. AddFiles lists them at once and leaves their
 * analysis to the queue; AddFile analyses first and lists the file only if that succeeds. Removing
 * a row drops its queued analysis, cancels a running mission and marks the item released before
 * the view is refreshed.
 */
#include "app/ui/lists/CPCompressAdapter.h"

#include <utility>

#include "app/core/text/SizeFormat.h"
#include "app/ui/lists/RowStatus.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::core;

namespace tw::ui {

CPCompressAdapter::CPCompressAdapter(ui::SWindow* emptyHint, ui::SWindow* listContainer, CPIControler* controller,
                                     IAnalysisQueue* analysis, Analyser analyse)
    : TFileListAdapter(controller),
      emptyHint_(emptyHint),
      listContainer_(listContainer),
      analysis_(analysis),
      analyse_(std::move(analyse)) {}

void CPCompressAdapter::GetView(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  // A null item means there is nothing to draw for this row, so the panel is left as it is.
  InfoItemPtr item = ItemToDraw(row, panel, templateNode);
  if (!item) return;
  SubscribeRowButtons(panel);
  SetText(panel, L"name", item->fileName);
  SetAttr(panel, L"name", L"tip", item->path);
  RouteTip(panel, L"name");
  SetText(panel, L"size", item->sizeText);
  {
    std::lock_guard lock(item->mutex);
    SetText(panel, L"ratio", item->resolutionText);
    SetText(panel, L"time", item->durationText);
    SetText(panel, L"compresssize", item->statusText);
    // The target rates are not mutex-guarded, but they are read here alongside the duration.
    const std::int64_t bps = item->targetVideoBps + item->targetAudioBps;
    // The estimate is duration times the summed bit rate divided by eight; for example, a duration
    // of 60 at 1,000,000 gives 7,500,000 to format. If either value is zero, no estimate is
    // written.
    if (item->duration > 0 && bps > 0)
      SetText(panel, L"estimatedsize",
              FormatFileSize(static_cast<std::uint64_t>(item->duration * static_cast<double>(bps) / 8)));
  }
  // Everything below depends only on the run and analysis state that RowStatusOf derives.
  const RowStatus s = RowStatusOf(*item, &ui::TrCurrent);
  SetAttr(panel, L"winStatus", L"tip", s.tooltip);
  SetAttr(panel, L"winStatus", L"cursor", s.cursor);
  if (ui::SWindow* icon = panel->FindChildByName(L"icon_status")) {
    icon->SetVisible(s.iconShown);
    icon->SetAttribute(L"skin", s.iconSkin);
    icon->SetAttribute(L"size", L"-1,-1");
  }
  SetAttr(panel, L"win_state", L"extend_top", s.stateTop);
  SetText(panel, L"item_txt_status", s.text);
  SetAttr(panel, L"item_txt_status", L"class", s.textClass);
  SetAttr(panel, L"item_txt_status", L"extend_left", s.textLeft);
  if (ui::SWindow* w = panel->FindChildByName(L"win_progress")) {
    w->SetVisible(s.progressShown);
    w->SetAttribute(L"extend_top", s.progressTop);
  }
  SetAttr(panel, L"progress", L"posSkin", s.progressSkin);
  SetAttr(panel, L"progress", L"value", std::to_wstring(s.progress));
  // Remove and settings follow the row's editable state, while start stays enabled in every state.
  for (const wchar_t* name : {L"btn_lvremove", L"btn_lvsetting"})
    if (ui::SWindow* b = panel->FindChildByName(name)) b->EnableWindow(s.editable);
  if (ui::SWindow* start = panel->FindChildByName(L"btn_lvstart")) {
    start->SetAttribute(L"skin", s.startSkin);
    start->SetAttribute(L"tip", s.startTip);
    start->EnableWindow(true);
  }
}

bool CPCompressAdapter::MoveItems(int row, std::vector<int>& selection) { return MoveRows(row, selection); }

int CPCompressAdapter::AddFiles(const std::vector<std::wstring>& paths) {
  return AddRows(paths, [this](const std::wstring& path) {
    auto item = std::make_shared<CPInfoItem>(path);
    // With no queue the item is still listed, but nothing ever analyses it.
    if (analysis_) analysis_->Enqueue(item);
    return item;
  });
}

bool CPCompressAdapter::AddFile(const std::wstring& path, std::wstring* reason) {
  // Reserve refuses a path that is already listed or reserved, so a duplicate fails here without a
  // reason.
  if (!rows_.Reserve(path)) return false;
  // The item is built and analysed off-list: no row ever shows it half-built.
  auto item = std::make_shared<CPInfoItem>(path);
  // With no analyser the code is -22, so the file is refused.
  const int r = analyse_ ? analyse_(*item) : -22;
  if (r != 0) {
    // Dropping the reservation lets the same path be tried again later.
    rows_.Unreserve(path);
    if (reason) {
      std::lock_guard lock(item->mutex);
      *reason = item->errorText;
    }
    return false;
  }
  rows_.Append(std::move(item));
  return true;
}

void CPCompressAdapter::RemoveAt(int row) {
  bool empty = false;
  // TakeAt also reports whether the list became empty, which decides the refresh below.
  InfoItemPtr item = rows_.TakeAt(row, &empty);
  if (!item) return;
  if (analysis_) analysis_->Remove(item);
  // A run state of 1 means queued or running, and state 1 asks the controller to cancel it.
  if (item->runState.load() == 1 && controller_) controller_->ConvertOne(item, 1);
  // A worker still holding the item keeps it alive until it lets go.
  item->Release();
  PruneSelectionAfterRemove(row);
  // An emptied list switches to the empty look instead of rebuilding its rows.
  if (empty)
    ShowEmpty(true);
  else
    NotifyChanged();
  UpdateHeaderText();
}

void CPCompressAdapter::RemoveAll() {
  // Queued analyses are cleared first, so that none starts for an item the base is about to drop.
  if (analysis_) analysis_->Clear();
  TFileListAdapter::RemoveAll();
}

void CPCompressAdapter::ShowEmpty(bool empty) {
  if (emptyHint_) emptyHint_->SetVisible(empty);
  // An empty list disables its container and shows the hint.
  if (listContainer_) listContainer_->EnableWindow(!empty);
}

}  // namespace tw::ui
