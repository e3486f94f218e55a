#pragma once
// "comboboxEx": the toolkit combo whose drop-down list is a "listboxEx"
// made from the layout's "listStyle" child (its "wndclass" names the class),
// with the drop-down moved by "dropDwonOffsetX"/"dropDwonOffsetY", widened
// to "dropDwonMinWidth" or to the list's content ("dropDwonWrapContent"),
// the selected item's icon in the closed box, and a second event,
// EventCBSelChanging {new, old}, after a change made in the open list.
#include <optional>

#include "app/ui/controls/combo/SListBoxEx.h"
#include "platform/ui/controls/SComboBase.h"

namespace tw::ui {

struct EventCBSelChanging : ui::EventArgs {
  EventCBSelChanging() : EventArgs(ui::kEvtCBSelChanging, L"on_combobox_sel_changing") {}
  int newSel = -1;
  int oldSel = -1;
};

class SComboBoxEx : public ui::SComboBase {
 public:
  SComboBoxEx();
  // The drop-down list; null when "listStyle" named a class that is no "listboxEx".
  SListBoxEx* GetListEx() const { return listEx_; }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const ui::LayoutNode& node) override;
  void OnInitFinished() override;
  void OnPaint(ui::Canvas& canvas) override;
  bool OnMouseWheel(ui::Point pt, int delta) override;
  int GetDropDownHeight() override;
  void AdjustDropDownRect(ui::Rect& screen, bool downward) override;

 private:
  void HookListEvents();

  SListBoxEx* listEx_ = nullptr;
  ui::Dim offsetX_{0, ui::Unit::Dp};
  ui::Dim offsetY_{0, ui::Unit::Dp};
  ui::Dim minWidth_{-1, ui::Unit::Dp};
  ui::Dim xOffset_{0, ui::Unit::Dp};
  ui::Dim yOffset_{0, ui::Unit::Dp};
  ui::Dim spacing_{0, ui::Unit::Dp};
  ui::Dim dropHeight_{-1, ui::Unit::Dp};
  bool wrapContent_ = false;
  bool canWheel_ = false;
  std::optional<int> pendingSel_;
  std::wstring btnSkin_;
};

}  // namespace tw::ui
