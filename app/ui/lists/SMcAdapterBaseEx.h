#pragma once
// The adapter base every list shares: the observers and the row selection.
// Rows going away prune and shift the selection, so no stale index reaches
// a caller.
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/ui/controls/listview/IMcAdapterEx.h"

namespace tw::ui {

class SMcAdapterBaseEx : public IMcAdapterEx {
 public:
  void RegisterObserver(IDataSetObserver* observer) override;
  void UnregisterObserver(IDataSetObserver* observer) override;

  ui::Size GetViewDesiredSize(int row, ui::SWindow* itemPanel, int width) override;

  void ToggleSelect(int row) override;
  void SelectRangeTo(int row) override;
  void ClearSelection() override;
  void SelectSingle(int row) override;
  bool IsSelected(int row) override;
  void BeginBoxSelect(int row) override;
  void ExtendBoxSelect(int row) override;
  void MoveSelectionTo(int row) override;
  std::vector<int> GetSelection() override;

  // Moves the selected rows as one block before `row`; rewrites `selection`
  // to the block's new indices.
  virtual bool MoveItems(int row, std::vector<int>& selection) = 0;

 protected:
  void NotifyChanged();
  void NotifyInvalidated();
  // The row count the observers were last told of by NotifyChanged.
  int NotifiedCount() const { return notifiedCount_; }
  void NotifyItemChanged(int row);
  // Call after row `row` left the list: its index goes, later ones shift down.
  void PruneSelectionAfterRemove(int row);
  void PruneSelectionAll();

  // Moves the selected elements of `items` as one block before `row`; the
  // shared body of every adapter's MoveItems.
  template <class T>
  static void MoveBlock(std::vector<T>& items, int row, std::vector<int>& selection);

  std::vector<int> selection_;
  int anchorRow_ = -1;

 private:
  std::vector<IDataSetObserver*> observers_;
  int notifiedCount_ = 0;
};

template <class T>
void SMcAdapterBaseEx::MoveBlock(std::vector<T>& items, int row, std::vector<int>& selection) {
  std::vector<int> sorted;
  for (int s : selection)
    if (s >= 0 && s < static_cast<int>(items.size())) sorted.push_back(s);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<T> taken;
  std::vector<T> rest;
  int below = 0;
  size_t k = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (k < sorted.size() && sorted[k] == i) {
      taken.push_back(std::move(items[i]));
      ++k;
      if (i < row) ++below;
    } else {
      rest.push_back(std::move(items[i]));
    }
  }
  const int at = std::max(0, std::min(row - below, static_cast<int>(rest.size())));
  rest.insert(rest.begin() + at, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  items = std::move(rest);
  selection.clear();
  for (int i = 0; i < static_cast<int>(taken.size()); ++i) selection.push_back(at + i);
}

}  // namespace tw::ui
