/*
 * Spreads columns whose weights are their layout widths, in scaled pixels, each time the laid-out
 * width changes. In mode 2 it instead keeps the other columns at their layout size and gives the
 * first weighted column whatever remains.
 */
#include "app/ui/controls/header/SHeaderCtrlEx.h"

#include <algorithm>

namespace tw::ui {

ui::AttrResult SHeaderCtrlEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  ui::AttrResult r = columns_.OnAttribute(name, value);
  return r == ui::AttrResult::Unknown ? SHeaderCtrl::OnAttribute(name, value) : r;
}

bool SHeaderCtrlEx::InitChildNode(const ui::LayoutNode& node) { return columns_.ReadItems(*this, node, true); }

void SHeaderCtrlEx::OnInitFinished() {
  if (columns_.MatchParent()) SetAttribute(L"fixWidth", L"1");
}

void SHeaderCtrlEx::LayoutChildren(const ui::Rect& area) {
  SHeaderCtrl::LayoutChildren(area);
  int width = GetClientRect().Width();
  // In mode 2 the width is at least the scaled sum of the base widths. laidOutWidth_ is updated
  // even when nothing is spread.
  if (columns_.KeepsLayoutWidths()) width = std::max(width, ScalePx(columns_.SumBaseWidths()));
  if (columns_.MatchParent() && width != laidOutWidth_) Spread(width);
  laidOutWidth_ = width;
}

void SHeaderCtrlEx::Spread(int width) {
  columns_.CoverAllItems(*this);
  int count = GetItemCount();
  int first = -1;
  long long sum = 0;
  for (int i = 0; i < count; ++i) {
    int w = columns_.Weight(GetItem(i).originalIndex);
    if (w > 0 && first < 0) first = i;
    sum += w;
  }
  if (count == 0) return;
  // When no column has a weight, the first column takes the whole width.
  if (first < 0) {
    SetItemWidth(0, width);
    return;
  }
  int left = width;
  if (columns_.KeepsLayoutWidths()) {
    // The other columns keep their layout widths, sized for their values;
    // the room beyond goes to the first (the name), the one that needs it.
    for (int i = 0; i < count; ++i) {
      if (i == first) continue;
      const int original = GetItem(i).originalIndex;
      if (columns_.Weight(original) > 0) SetItemWidth(i, ScalePx(columns_.BaseWidth(original)));
      left -= GetItemWidth(i);
    }
    SetItemWidth(first, std::max(0, left));
    return;
  }
  // Each weighted column after the first gets width*w/sum, and the first weighted column takes the
  // remainder. For example, width 300 with weights 100, 50 and 50 gives 75, 75 and 150.
  for (int i = count - 1; i > first; --i) {
    int w = columns_.Weight(GetItem(i).originalIndex);
    if (w == 0) continue;
    int share = static_cast<int>(static_cast<long long>(width) * w / sum);
    SetItemWidth(i, share);
    left -= share;
  }
  SetItemWidth(first, std::max(0, left));
}

ui::Rect SHeaderCtrlEx::GetItemTextRect(int index) const {
  return TextRoomIn(columns_.ColumnRect(*this, GetItemRect(index), index), index);
}

void SHeaderCtrlEx::DrawItem(ui::Canvas& canvas, const ui::Rect& rect, int index, int state) {
  SHeaderCtrl::DrawItem(canvas, columns_.DrawDividers(*this, canvas, rect, index, state), index, state);
}

}  // namespace tw::ui
