#pragma once
// "ctrlheader": the header of the program's lists. Columns keep their
// layout widths; with "matchParent" 1 the columns with a weight share the
// width left over (or give it back), so the header always fills the list.
#include "app/ui/controls/header/HeaderColumns.h"
#include "platform/ui/controls/SHeaderCtrl.h"

namespace tw::ui {

class SCtrlHeaderCtrl : public ui::SHeaderCtrl {
 public:
  // Sets the text of the first column, whatever the index; false without items.
  bool SetItemText(int index, std::wstring text);
  // `width` in unscaled pixels, for a column with a base width, not negative
  // and not above the sum of all base widths: sets base and column width.
  bool SetItemWidth(int index, int width);
  ui::Rect GetItemTextRect(int index) const override;

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const ui::LayoutNode& node) override;
  void OnInitFinished() override;
  void LayoutChildren(const ui::Rect& area) override;
  void OnScaleChanged(int scale) override;
  void DrawItem(ui::Canvas& canvas, const ui::Rect& rect, int index, int state) override;

 private:
  void Spread();
  HeaderColumns columns_;
  int laidOutWidth_ = -1;
};

}  // namespace tw::ui
