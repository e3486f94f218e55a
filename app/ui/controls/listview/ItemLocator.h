#pragma once
// Row geometry of the list view: where each row starts and how high it is.
// Fixed heights answer by arithmetic; variable heights keep a Fenwick tree of
// measured heights, so positions and lookups stay logarithmic for any count.
#include <memory>
#include <vector>

#include "platform/ui/paint/Scale.h"

namespace tw::ui {

class ItemLocator {
 public:
  // `height` is the fixed row height (fixed = true) or the starting height of
  // rows not measured yet.
  ItemLocator(bool fixed, ui::Dim height, ui::Dim divider);

  bool IsFixedHeight() const { return fixed_; }
  void SetScale(int scale);
  void SetCount(int count);
  int GetCount() const { return count_; }
  int GetDividerSize() const { return divider_; }
  int GetItemHeight(int row) const;
  // Variable heights only.
  void SetItemHeight(int row, int height);
  int GetTotalHeight() const;
  int Item2Position(int row) const;
  // The row whose span holds y (held to the rows there are), -1 without rows.
  int Position2Item(int y) const;

 private:
  long long PrefixSum(int rows) const;  // heights of rows [0, rows)
  void Rebuild();

  bool fixed_;
  ui::Dim heightDim_;
  ui::Dim dividerDim_;
  int scale_ = 100;
  int height_ = 0;
  int divider_ = 0;
  int count_ = 0;
  std::vector<int> heights_;
  std::vector<long long> tree_;  // Fenwick tree over heights_
};

}  // namespace tw::ui
