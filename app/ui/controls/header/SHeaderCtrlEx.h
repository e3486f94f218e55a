#pragma once
// "header2": a header that can spread its columns over its whole width in
// the proportions of their layout widths ("matchParent" 1; the first column
// takes the rounding; 2 keeps their layout widths and gives the room beyond
// them to the first weighted column), with
// dividers between columns ("dividerSkin", and "dividerRight" for the end of
// the last one).
#include "app/ui/controls/header/HeaderColumns.h"
#include "platform/ui/controls/SHeaderCtrl.h"

namespace tw::ui {

class SHeaderCtrlEx : public ui::SHeaderCtrl {
 public:
  ui::Rect GetItemTextRect(int index) const override;

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const ui::LayoutNode& node) override;
  void OnInitFinished() override;
  void LayoutChildren(const ui::Rect& area) override;
  void DrawItem(ui::Canvas& canvas, const ui::Rect& rect, int index, int state) override;

 private:
  void Spread(int width);
  HeaderColumns columns_;
  int laidOutWidth_ = -1;
};

}  // namespace tw::ui
