/*
 * Fits a header's weighted columns to its width by sharing out the difference between the client
 * width and the sum of all base widths. The share is computed in unscaled units and converted back
 * with ScalePx. Spread runs when the client width changes and after every scale change.
 */
#include "app/ui/controls/header/SCtrlHeaderCtrl.h"

#include <algorithm>

namespace tw::ui {

bool SCtrlHeaderCtrl::SetItemText(int, std::wstring text) {
  return GetItemCount() > 0 && SHeaderCtrl::SetItemText(0, std::move(text));
}

// Rejects an out-of-range index, a negative width, a column without a base entry, and a width
// above the sum of all base widths.
bool SCtrlHeaderCtrl::SetItemWidth(int index, int width) {
  if (index < 0 || index >= GetItemCount() || width < 0) return false;
  int original = GetItem(index).originalIndex;
  if (!columns_.HasBase(original)) return false;
  if (width > columns_.SumBaseWidths()) return false;
  columns_.SetBaseWidth(original, width);
  return SHeaderCtrl::SetItemWidth(index, ScalePx(width));
}

ui::AttrResult SCtrlHeaderCtrl::OnAttribute(std::wstring_view name, std::wstring_view value) {
  ui::AttrResult r = columns_.OnAttribute(name, value);
  return r == ui::AttrResult::Unknown ? SHeaderCtrl::OnAttribute(name, value) : r;
}

bool SCtrlHeaderCtrl::InitChildNode(const ui::LayoutNode& node) {
  return columns_.ReadItems(*this, node, false);
}

void SCtrlHeaderCtrl::OnInitFinished() {
  if (columns_.MatchParent()) SetAttribute(L"fixWidth", L"1");
}

void SCtrlHeaderCtrl::LayoutChildren(const ui::Rect& area) {
  SHeaderCtrl::LayoutChildren(area);
  int width = GetClientRect().Width();
  if (width != laidOutWidth_) {
    laidOutWidth_ = width;
    Spread();
  }
}

void SCtrlHeaderCtrl::OnScaleChanged(int scale) {
  SHeaderCtrl::OnScaleChanged(scale);
  Spread();
}

void SCtrlHeaderCtrl::Spread() {
  if (!columns_.MatchParent() || GetItemCount() == 0) return;
  columns_.CoverAllItems(*this);
  int count = GetItemCount();
  // Example: a 300-pixel client at scale 150 is 200 unscaled; with base widths summing to 170,
  // extra is 30.
  long long unscaled = static_cast<long long>(GetClientRect().Width()) * 100 / std::max(1, GetScale());
  long long extra = unscaled - columns_.SumBaseWidths();
  long long sum = 0;
  int first = -1;
  for (int i = 0; i < count; ++i) {
    int w = columns_.Weight(GetItem(i).originalIndex);
    if (w > 0 && first < 0) first = i;
    sum += w;
  }
  if (first < 0) return;
  // A header narrower than its fixed columns would give a weighted column a
  // negative width; it stops at 0.
  auto place = [&](int i, long long width100) {
    SHeaderCtrl::SetItemWidth(i, ScalePx(static_cast<int>(std::max<long long>(0, width100))));
  };
  long long left = extra;
  // Weighted columns after the first get their base plus extra*w/sum, taken from the last column
  // backward. The first weighted column gets its base plus whatever is left, so all rounding lands
  // there. With extra 100 and three columns of weight 1, the last two get 33 each and the first
  // gets 34.
  for (int i = count - 1; i > first; --i) {
    int original = GetItem(i).originalIndex;
    int w = columns_.Weight(original);
    if (w == 0) continue;
    long long share = extra * w / sum;
    place(i, columns_.BaseWidth(original) + share);
    left -= share;
  }
  place(first, columns_.BaseWidth(GetItem(first).originalIndex) + left);
}

ui::Rect SCtrlHeaderCtrl::GetItemTextRect(int index) const {
  return TextRoomIn(columns_.ColumnRect(*this, GetItemRect(index), index), index);
}

void SCtrlHeaderCtrl::DrawItem(ui::Canvas& canvas, const ui::Rect& rect, int index, int state) {
  SHeaderCtrl::DrawItem(canvas, columns_.DrawDividers(*this, canvas, rect, index, state), index, state);
}

}  // namespace tw::ui
