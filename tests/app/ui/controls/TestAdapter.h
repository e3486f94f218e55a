/*
 * A fake multi-column list adapter for list-view tests. Rows are shown through the permutation in
 * order, and selection, sort and box-select calls only record state that tests read back through
 * the public fields. GetView writes text built from the row's entry in order into cells named c0
 * to c3, so a sort that reverses order shows up in the painted text. Changed notifies every
 * registered observer after a test edits order or selection itself. Range and box selection both
 * rebuild the selection from a start row: anchor is set by ToggleSelect and SelectSingle, boxStart
 * by BeginBoxSelect.
 */
#pragma once
// A list adapter over numbered rows, with the selection in a set.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ui/controls/listview/IMcAdapterEx.h"
#include "platform/ui/SWindow.h"

namespace tw::ui::test {

class TestAdapter : public ui::IMcAdapterEx {
 public:
  explicit TestAdapter(int count) {
    for (int i = 0; i < count; ++i) order.push_back(i);
  }
  void RegisterObserver(ui::IDataSetObserver* o) override { observers.push_back(o); }
  void UnregisterObserver(ui::IDataSetObserver* o) override { std::erase(observers, o); }
  int GetCount() override { return static_cast<int>(order.size()); }
  void GetView(int row, ui::SWindow* panel, const ui::LayoutNode&) override {
    ++views;
    for (int c = 0; c < 4; ++c) {
      if (ui::SWindow* cell = panel->FindChildByName(GetColumnName(c)))
        cell->SetWindowText(L"r" + std::to_wstring(order[row]) + L"c" + std::to_wstring(c));
    }
  }
  // Heights cycle with the row: rows 0, 1 and 2 want 20, 30 and 40 pixels, and row 3 wants 20
  // again; the width is whatever the caller offers.
  ui::Size GetViewDesiredSize(int row, ui::SWindow*, int width) override { return {width, 20 + (row % 3) * 10}; }
  std::wstring GetColumnName(int column) override { return L"c" + std::to_wstring(column); }
  // Whatever the column, only it gets flag 2, the rest are zeroed and the rows are reversed;
  // column must index into flags.
  bool OnSort(int column, std::vector<int>& flags) override {
    sortedColumn = column;
    flags.assign(flags.size(), 0);
    flags[column] = 2;
    std::reverse(order.begin(), order.end());
    return true;
  }
  void ToggleSelect(int row) override {
    // erase returns 0 when the row was not selected, so the row flips state; the anchor moves even
    // when the row ends up deselected.
    if (!selection.erase(row)) selection.insert(row);
    anchor = row;
  }
  void SelectRangeTo(int row) override {
    // Without an anchor the range is the row alone; with anchor 5 and row 2, rows 2 to 5 are
    // selected and earlier toggles are dropped.
    int from = anchor < 0 ? row : anchor;
    selection.clear();
    for (int i = std::min(from, row); i <= std::max(from, row); ++i) selection.insert(i);
  }
  void ClearSelection() override { selection.clear(); }
  void SelectSingle(int row) override {
    selection.clear();
    if (row >= 0) selection.insert(row);
    anchor = row;
  }
  bool IsSelected(int row) override { return selection.count(row) != 0; }
  void BeginBoxSelect(int row) override {
    boxStart = row;
    if (row >= 0) selection = {row};
    else selection.clear();
  }
  void ExtendBoxSelect(int row) override {
    int from = boxStart < 0 ? row : boxStart;
    selection.clear();
    for (int i = std::min(from, row); i <= std::max(from, row); ++i) selection.insert(i);
  }
  void EndBoxSelect() override { ++boxEnds; }
  void MoveSelectionTo(int row) override { movedTo.push_back(row); }
  std::vector<int> GetSelection() override { return {selection.begin(), selection.end()}; }
  void Changed() {
    for (auto* o : observers) o->OnChanged();
  }

  std::vector<int> order;
  std::set<int> selection;
  int anchor = -1;
  int boxStart = -1;
  int boxEnds = 0;
  int views = 0;
  int sortedColumn = -1;
  std::vector<int> movedTo;
  std::vector<ui::IDataSetObserver*> observers;
};

}  // namespace tw::ui::test
