// Row selection of the shared adapter base and the block move of dragged rows.
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/lists/SMcAdapterBaseEx.h"

using namespace tw::ui;

namespace {

using tw::ui::IDataSetObserver;

class CountingObserver : public IDataSetObserver {
 public:
  void OnChanged() override { ++changed; }
  void OnInvalidated() override { ++invalidated; }
  void OnItemChanged(int) override {}
  int changed = 0;
  int invalidated = 0;
};

class IntAdapter : public tw::ui::SMcAdapterBaseEx {
 public:
  explicit IntAdapter(int n) {
    for (int i = 0; i < n; ++i) rows.push_back(i);
  }
  int GetCount() override { return static_cast<int>(rows.size()); }
  void GetView(int, tw::ui::SWindow*, const tw::ui::LayoutNode&) override {}
  std::wstring GetColumnName(int) override { return {}; }
  bool MoveItems(int row, std::vector<int>& selection) override {
    if (rows.empty()) return false;
    MoveBlock(rows, row, selection);
    return true;
  }
  void Remove(int row) {
    rows.erase(rows.begin() + row);
    PruneSelectionAfterRemove(row);
  }
  std::vector<int> rows;
};

// Each case starts from six rows and selects rows in the listed order. Row values are their
// starting indices, so `order` shows where each row went. `selection` is the moved block's new
// indices. For example, {3, 1} dropped on row 5 lifts rows 1 and 3 out and puts them before row 5,
// giving 0 2 4 1 3 5 with the block at indices 3 and 4. A target equal to the count (6) appends
// the block. A move notifies the observer with exactly one invalidation.
TEST(SMcAdapterBaseEx, DraggingRowsMovesThemAsOneBlock) {
  struct Case {
    std::vector<int> selected;
    int target;
    std::vector<int> order;
    std::vector<int> selection;
  };
  const Case cases[] = {
      {{3, 1}, 5, {0, 2, 4, 1, 3, 5}, {3, 4}},
      {{4}, 5, {0, 1, 2, 3, 4, 5}, {4}},
      {{5}, 0, {5, 0, 1, 2, 3, 4}, {0}},
      {{0, 2}, 6, {1, 3, 4, 5, 0, 2}, {4, 5}},
  };
  for (const auto& c : cases) {
    IntAdapter a(6);
    CountingObserver o;
    a.RegisterObserver(&o);
    for (int s : c.selected) a.ToggleSelect(s);
    a.MoveSelectionTo(c.target);
    EXPECT_EQ(a.rows, c.order);
    EXPECT_EQ(a.GetSelection(), c.selection);
    EXPECT_EQ(o.invalidated, 1);
  }
}

// Dropping the selection onto one of its own rows, or onto -1, leaves the order as it was.
TEST(SMcAdapterBaseEx, MoveOntoSelectedRowOrNowhereDoesNothing) {
  IntAdapter a(4);
  a.SelectSingle(2);
  a.MoveSelectionTo(2);
  a.MoveSelectionTo(-1);
  EXPECT_EQ(a.rows, (std::vector<int>{0, 1, 2, 3}));
}

// With nothing selected, a range select selects nothing and sends no notice. The range then starts
// at the last toggled row (6), not the first (1), and replaces the earlier selection, running from
// that anchor to the target: 6 5 4 3. The same observer registered twice is counted once.
TEST(SMcAdapterBaseEx, SelectRangeWalksFromLastSelected) {
  IntAdapter a(10);
  CountingObserver o;
  a.RegisterObserver(&o);
  a.RegisterObserver(&o);
  a.SelectRangeTo(4);
  EXPECT_TRUE(a.GetSelection().empty());
  EXPECT_EQ(o.invalidated, 0);
  a.ToggleSelect(1);
  a.ToggleSelect(6);
  a.SelectRangeTo(3);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{6, 5, 4, 3}));
  EXPECT_EQ(o.invalidated, 1);  // registered once
  a.ToggleSelect(5);
  EXPECT_FALSE(a.IsSelected(5));
}

// An extend to -1 keeps the band's last selection instead of clearing it.
TEST(SMcAdapterBaseEx, BoxSelectFromAnchorAndFromEmptySpace) {
  IntAdapter a(8);
  a.BeginBoxSelect(2);
  a.ExtendBoxSelect(5);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{2, 3, 4, 5}));
  a.ExtendBoxSelect(-1);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{2, 3, 4, 5}));

  IntAdapter b(8);
  b.BeginBoxSelect(-1);  // band started below the last row
  b.ExtendBoxSelect(7);
  EXPECT_EQ(b.GetSelection(), (std::vector<int>{7}));
  IntAdapter c(8);
  c.BeginBoxSelect(-1);
  c.ExtendBoxSelect(5);
  // The anchor is -1, so the range starts at the last row.
  EXPECT_EQ(c.GetSelection(), (std::vector<int>{7, 6, 5}));
}

// Removing a row drops its index from the selection and shifts the later ones down. From {1, 3,
// 5}, removing 3 gives {1, 4}; removing 4 and then 0 leaves {0}. The rows are then 1 2 4, so
// moving row 0 to the end gives 2 4 1.
TEST(SMcAdapterBaseEx, RemovedRowsLeaveNoStaleIndex) {
  IntAdapter a(6);
  for (int s : {1, 3, 5}) a.ToggleSelect(s);
  a.Remove(3);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{1, 4}));
  a.Remove(4);
  a.Remove(0);
  EXPECT_EQ(a.GetSelection(), (std::vector<int>{0}));
  for (int s : a.GetSelection()) EXPECT_LT(s, a.GetCount());
  // A stale index (selected row gone) must not reach MoveItems.
  a.MoveSelectionTo(3);
  EXPECT_EQ(a.rows, (std::vector<int>{2, 4, 1}));
}

}  // namespace
