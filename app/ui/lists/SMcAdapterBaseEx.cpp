/*
 * Implements the shared observer list and row selection of the list adapters. Selection changes
 * that redraw several rows call NotifyInvalidated, while NotifyChanged also records the count the
 * observers last saw. Selection indices stay valid across removals only when the adapter calls the
 * Prune methods after taking rows out.
 */
#include "app/ui/lists/SMcAdapterBaseEx.h"

#include "platform/ui/SWindow.h"

namespace tw::ui {

namespace {
// Fills `out` with every row from `from` to `to` inclusive, in either direction: 5 to 2 gives 5,
// 4, 3, 2, and the first element is always `from`.
void FillRange(std::vector<int>& out, int from, int to) {
  out.clear();
  const int step = from <= to ? 1 : -1;
  for (int r = from;; r += step) {
    out.push_back(r);
    if (r == to) break;
  }
}
}  // namespace

void SMcAdapterBaseEx::RegisterObserver(IDataSetObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void SMcAdapterBaseEx::UnregisterObserver(IDataSetObserver* observer) {
  std::erase(observers_, observer);
}

ui::Size SMcAdapterBaseEx::GetViewDesiredSize(int /*row*/, ui::SWindow* itemPanel, int width) {
  return itemPanel ? itemPanel->GetDesiredSize(width, -1) : ui::Size{};
}

void SMcAdapterBaseEx::ToggleSelect(int row) {
  auto it = std::find(selection_.begin(), selection_.end(), row);
  if (it != selection_.end())
    selection_.erase(it);
  else
    selection_.push_back(row);
}

void SMcAdapterBaseEx::SelectRangeTo(int row) {
  if (selection_.empty()) return;
  // The range runs from the last selected row, which stays first in the new selection.
  FillRange(selection_, selection_.back(), row);
  NotifyInvalidated();
}

void SMcAdapterBaseEx::ClearSelection() { selection_.clear(); }

void SMcAdapterBaseEx::SelectSingle(int row) {
  selection_.assign(1, row);
  NotifyInvalidated();
}

bool SMcAdapterBaseEx::IsSelected(int row) {
  return std::find(selection_.begin(), selection_.end(), row) != selection_.end();
}

void SMcAdapterBaseEx::BeginBoxSelect(int row) {
  anchorRow_ = row;
  selection_.assign(1, row);
  NotifyInvalidated();
}

void SMcAdapterBaseEx::ExtendBoxSelect(int row) {
  if (row == -1) return;
  if (selection_.empty()) selection_.push_back(anchorRow_ == -1 ? row : anchorRow_);
  const int last = GetCount() - 1;
  if (selection_.front() == -1) {
    if (row >= last) {
      selection_.front() = row;
      NotifyInvalidated();
      return;
    }
    selection_.front() = last;
  }
  const int start = anchorRow_ != -1 ? anchorRow_ : selection_.front();
  FillRange(selection_, start, row);
  NotifyInvalidated();
}

void SMcAdapterBaseEx::MoveSelectionTo(int row) {
  if (row == -1 || IsSelected(row)) return;
  // Dropping the block onto one of its own rows is ignored, and the observers hear only when
  // MoveItems reports a move.
  if (MoveItems(row, selection_)) NotifyInvalidated();
}

std::vector<int> SMcAdapterBaseEx::GetSelection() { return selection_; }

void SMcAdapterBaseEx::NotifyChanged() {
  notifiedCount_ = GetCount();
  // Iterates a copy, so an observer that registers or unregisters inside its callback cannot
  // invalidate the loop.
  for (auto* o : std::vector(observers_)) o->OnChanged();
}

void SMcAdapterBaseEx::NotifyInvalidated() {
  for (auto* o : std::vector(observers_)) o->OnInvalidated();
}

void SMcAdapterBaseEx::NotifyItemChanged(int row) {
  for (auto* o : std::vector(observers_)) o->OnItemChanged(row);
}

void SMcAdapterBaseEx::PruneSelectionAfterRemove(int row) {
  std::erase(selection_, row);
  // Selection 1, 3, 4 after removing row 3 becomes 1, 3: the removed index goes and the later one
  // shifts down.
  for (int& s : selection_)
    if (s > row) --s;
  if (anchorRow_ == row)
    anchorRow_ = -1;
  else if (anchorRow_ > row)
    --anchorRow_;
}

void SMcAdapterBaseEx::PruneSelectionAll() {
  selection_.clear();
  anchorRow_ = -1;
}

}  // namespace tw::ui
