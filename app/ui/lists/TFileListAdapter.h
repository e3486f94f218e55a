#pragma once
// What the file lists' adapters share (the media, Office and PDF pages): the
// rows, the header's count, the name cell's tip, adding, removing, moving and
// starting rows, and the remove and start buttons. Each adapter keeps its own
// cells, row look, item type and empty state.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/lists/FileListAdapterBase.h"
#include "app/ui/lists/RowButtons.h"
#include "app/ui/lists/TItemRows.h"

namespace tw::ui {

// `Controler` offers ConvertOne(item, state), StartAll(items) and
// JoinRun(items) for `Item`s,
// which carry path, seq, runState (0 idle, 1 queued or running, 2 finished),
// ResetRun and Release.
template <class Item, class Controler>
class TFileListAdapter : public FileListAdapterBase {
 public:
  using ItemPtr = std::shared_ptr<Item>;

  int GetCount() override { return rows_.Count(); }
  ItemPtr ItemAt(int row) { return rows_.At(row); }
  // Row of the item with this sequence id, -1 when it is gone.
  int RowOfSeq(std::uint64_t seq) { return rows_.RowOfSeq(seq); }
  std::vector<ItemPtr> Items() { return rows_.All(); }

  // Nothing happens outside the list.
  virtual void RemoveAt(int row) = 0;
  // The removed item's path, empty when it is not listed.
  std::wstring RemoveItem(const Item* item) {
    const int row = rows_.RowOf(item);
    if (row < 0) return {};
    std::wstring path = item->path;
    RemoveAt(row);
    return path;
  }
  // The caller has stopped every mission first.
  virtual void RemoveAll() {
    for (auto& item : rows_.TakeAll()) item->Release();
    PruneSelectionAll();
    ShowEmpty(true);
    UpdateHeaderText();
    NotifyChanged();
  }
  // Resets the idle and finished rows and hands the list to the controller.
  bool StartAll() {
    std::vector<ItemPtr> all = Items();
    if (all.empty()) return false;
    // A queued or running item keeps its state: resetting it would queue it a
    // second time while its first mission still runs.
    for (auto& item : all)
      if (item->runState.load() != 1) item->ResetRun();
    return controller_ ? controller_->StartAll(all) : false;
  }

  // The newest item's sequence id, 0 for an empty list.
  std::uint64_t LastSeq() {
    std::uint64_t last = 0;
    for (const auto& item : Items()) last = std::max(last, item->seq);
    return last;
  }
  // Files listed during a run join it: every item listed after `seq` that
  // has not run starts. Returns the newest sequence id seen, the next call's
  // `seq`, so each item is started at most once.
  std::uint64_t StartListedAfter(std::uint64_t seq) {
    std::vector<ItemPtr> fresh;
    std::uint64_t last = seq;
    for (auto& item : Items()) {
      if (item->seq <= seq) continue;
      last = std::max(last, item->seq);
      if (item->runState.load() == 0) fresh.push_back(item);
    }
    if (!fresh.empty() && controller_) controller_->JoinRun(fresh);
    return last;
  }

  // The row buttons, with the row of the clicked panel.
  void OnRemoveClicked(int row) {
    ItemPtr item = ItemAt(row);
    if (!item || !ConfirmRowRemoval(Idle(*item))) return;
    // Rows may have come or gone while the question was open: find the item
    // again, and keep it when its mission started meanwhile.
    if (!Idle(*item)) return;
    RemoveAt(RowOfSeq(item->seq));
  }
  void OnStartClicked(int row) {
    ItemPtr item = ItemAt(row);
    if (!item) return;
    if (controller_) controller_->ConvertOne(item, item->runState.load());
    NotifyItemChanged(row);
  }

 protected:
  explicit TFileListAdapter(Controler* controller) : controller_(controller) {}

  // The row's item, with its panel filled from the template; null when there
  // is nothing to draw.
  ItemPtr ItemToDraw(int row, ui::SWindow* panel, const ui::LayoutNode& templateNode) {
    ItemPtr item = ItemAt(row);
    if (!item || !PreparePanel(panel, templateNode)) return nullptr;
    return item;
  }
  // Appends `make(path)` for every path not listed yet; returns how many.
  template <class Make>
  int AddRows(const std::vector<std::wstring>& paths, Make make) {
    bool wasEmpty = false;
    const int added = rows_.AddNew(paths, make, &wasEmpty);
    if (wasEmpty && added > 0) ShowEmpty(false);
    NotifyChanged();
    UpdateHeaderText();
    return added;
  }
  // MoveItems' body; false when the list has no rows.
  bool MoveRows(int row, std::vector<int>& selection) {
    bool moved = false;
    rows_.Reorder([&](std::vector<ItemPtr>& items) {
      if (items.empty()) return;
      MoveBlock(items, row, selection);
      moved = true;
    });
    return moved;
  }

  Controler* controller_;
  TItemRows<Item> rows_;

 private:
  static bool Idle(const Item& item) {
    const int state = item.runState.load();
    return state == 0 || state == 2;
  }
};

}  // namespace tw::ui
