/*
 * Maps list rows to vertical pixel positions and back. Dimensions are turned into pixels for the
 * current scale. With fixed heights every query is arithmetic. With variable heights, heights_ and
 * a Fenwick tree over it are kept in step by SetItemHeight and read by PrefixSum. A row's position
 * is the sum of the heights above it plus one divider per earlier row.
 */
#include "app/ui/controls/listview/ItemLocator.h"

#include <algorithm>
#include <climits>

namespace tw::ui {

ItemLocator::ItemLocator(bool fixed, ui::Dim height, ui::Dim divider)
    : fixed_(fixed), heightDim_(height), dividerDim_(divider) {
  SetScale(100);
}

void ItemLocator::SetScale(int scale) {
  scale_ = scale;
  // Negative pixel sizes are held at 0.
  height_ = std::max(0, heightDim_.ToPixels(scale));
  divider_ = std::max(0, dividerDim_.ToPixels(scale));
  // Measured heights belong to the old scale: rows are measured again.
  if (!fixed_) Rebuild();
}

void ItemLocator::SetCount(int count) {
  count = std::max(0, count);
  // Rebuild sets count_ to -1 so that this early return cannot skip it.
  if (count == count_ && (fixed_ || static_cast<int>(heights_.size()) == count)) return;
  count_ = count;
  if (!fixed_) {
    heights_.resize(count_, height_);
    // Keep measured heights of rows that stay; the tree is rebuilt in O(n).
    tree_.assign(count_ + 1, 0);
    for (int i = 0; i < count_; ++i) tree_[i + 1] = heights_[i];
    // Each node adds into its parent i + (i & -i): heights 10, 20, 30, 40 give a tree of 0, 10,
    // 30, 30, 100, and PrefixSum(3) = tree[3] + tree[2] = 60.
    for (int i = 1; i <= count_; ++i) {
      int parent = i + (i & -i);
      if (parent <= count_) tree_[parent] += tree_[i];
    }
  }
}

void ItemLocator::Rebuild() {
  heights_.assign(count_, height_);
  int n = count_;
  count_ = -1;
  SetCount(n);
}

int ItemLocator::GetItemHeight(int row) const {
  if (row < 0 || row >= count_) return 0;
  return fixed_ ? height_ : heights_[row];
}

void ItemLocator::SetItemHeight(int row, int height) {
  if (fixed_ || row < 0 || row >= count_) return;
  height = std::max(0, height);
  long long delta = height - heights_[row];
  if (delta == 0) return;
  heights_[row] = height;
  // The change climbs through every tree node whose range covers the row.
  for (int i = row + 1; i <= count_; i += i & -i) tree_[i] += delta;
}

long long ItemLocator::PrefixSum(int rows) const {
  if (fixed_) return static_cast<long long>(rows) * height_;
  long long sum = 0;
  for (int i = std::min(rows, count_); i > 0; i -= i & -i) sum += tree_[i];
  return sum;
}

int ItemLocator::GetTotalHeight() const {
  if (count_ <= 0) return 0;
  // Dividers sit only between rows, so three 20-pixel rows with divider 1 total 62; sums past
  // INT_MAX are held at INT_MAX.
  long long total = PrefixSum(count_) + static_cast<long long>(count_ - 1) * divider_;
  return static_cast<int>(std::min<long long>(total, INT_MAX));
}

int ItemLocator::Item2Position(int row) const {
  row = std::clamp(row, 0, std::max(0, count_));
  // In that example row 2 starts at 42; asking for row count gives the end plus one divider.
  long long pos = PrefixSum(row) + static_cast<long long>(row) * divider_;
  return static_cast<int>(std::min<long long>(pos, INT_MAX));
}

int ItemLocator::Position2Item(int y) const {
  if (count_ <= 0) return -1;
  if (y <= 0) return 0;
  if (fixed_) {
    int step = height_ + divider_;
    if (step <= 0) return 0;
    // A point in a divider belongs to the row above: with a step of 21, y 20 gives row 0 and y 21
    // gives row 1.
    return std::min(count_ - 1, y / step);
  }
  // Largest row whose start is at or before y: binary search on positions.
  int lo = 0, hi = count_ - 1;
  while (lo < hi) {
    // Rounding mid up keeps lo moving when lo + 1 == hi. Each probe is a PrefixSum, so the search
    // costs O(log² n).
    int mid = lo + (hi - lo + 1) / 2;
    if (Item2Position(mid) <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

}  // namespace tw::ui
