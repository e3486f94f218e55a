#pragma once
// One row of the list view: an element tree made from the layout's row
// template, filled by the adapter. A panel is reused for other rows of its
// view type as the view scrolls. Its state shows hover (kStateHover) and
// selection (kStateChecked); "colorHover" and "colorSelected" fill it then,
// and its skin is drawn in state 0 normal, 1 hover, 2 selected.
#include <optional>

#include "platform/ui/SWindow.h"

namespace tw::ui {

class SItemPanel : public ui::SWindow {
 public:
  int GetRow() const { return row_; }
  void SetRow(int row) { row_ = row; }
  int GetViewType() const { return viewType_; }
  void SetViewType(int type) { viewType_ = type; }
  // Raises EventItemPanelClick on the panel.
  void FireClick();

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void DrawBackground(ui::Canvas& canvas) override;

 private:
  int row_ = -1;
  int viewType_ = 0;
  std::optional<ui::Color> colorHover_;
  std::optional<ui::Color> colorSelected_;
};

}  // namespace tw::ui
