#pragma once
// What the program's two headers share: their extra attributes, the item
// list read with weights, dividers drawn between columns, and the per-item
// tables kept by original column index so they follow a column that moves.
#include <string>
#include <vector>

#include "platform/ui/controls/SHeaderCtrl.h"

namespace tw::ui {

class HeaderColumns {
 public:
  // "matchParent", "dividerSkin", "dividerRight"; Unknown for anything else.
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value);
  // Reads an "items" node into the header; each item's base width and weight
  // (`weightFromWidth`: the width is the weight) are kept by original index.
  bool ReadItems(ui::SHeaderCtrl& header, const ui::LayoutNode& node, bool weightFromWidth);
  // Widths of items added by code: weight 0, their current width as base.
  void CoverAllItems(const ui::SHeaderCtrl& header);

  // "matchParent" 1 spreads the columns over the header's width; 2 keeps
  // their layout widths, gives the first weighted column the room beyond
  // them, and lets a narrower list scroll sideways.
  bool MatchParent() const { return matchParent_ == 1 || matchParent_ == 2; }
  bool KeepsLayoutWidths() const { return matchParent_ == 2; }
  int Weight(int originalIndex) const;
  int BaseWidth(int originalIndex) const;
  bool HasBase(int originalIndex) const { return originalIndex >= 0 && originalIndex < static_cast<int>(baseWidths_.size()); }
  void SetBaseWidth(int originalIndex, int width100);
  int SumBaseWidths() const;

  // The rectangle of the column at display index `index` less its dividers.
  ui::Rect ColumnRect(const ui::SHeaderCtrl& header, const ui::Rect& rect, int index) const;
  // Draws the dividers of the column at display index `index` and returns
  // the rectangle left for the column itself.
  ui::Rect DrawDividers(const ui::SHeaderCtrl& header, ui::Canvas& canvas, const ui::Rect& rect, int index,
                        int state) const;

 private:
  int matchParent_ = 0;
  bool dividerRight_ = false;
  std::wstring dividerSkin_;
  std::vector<int> weights_;
  std::vector<int> baseWidths_;  // unscaled
};

}  // namespace tw::ui
