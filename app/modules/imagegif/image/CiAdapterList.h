#pragma once
// The image page's list adapter: one row per picture of the business
// object's list, drawn from a copy of the item taken under the list's lock,
// so a row always shows one consistent state. Row buttons go to the page.
#include <set>
#include <string>

#include "app/ui/lists/SMcAdapterBaseEx.h"

namespace tw::ui {
class ITooltipWindow;
class SMgrTooltip;
}  // namespace tw::ui

namespace tw::modules::imagegif {

class CiImgItemList;

class IImgListItemClickListener {
 public:
  virtual ~IImgListItemClickListener() = default;
  virtual bool OnRemoveItem(int row) = 0;
  // Returns the row's new action state.
  virtual int OnConvertItem(int row, const std::wstring& path, int actionState) = 0;
};

class CiAdapterList : public ui::SMcAdapterBaseEx {
 public:
  void SetList(CiImgItemList* list) { list_ = list; }
  void SetListener(IImgListItemClickListener* listener) { listener_ = listener; }
  void SetTooltip(ui::ITooltipWindow* tooltip, ui::SMgrTooltip* manager) {
    tooltip_ = tooltip;
    tooltipManager_ = manager;
  }

  int GetCount() override;
  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  std::wstring GetColumnName(int column) override;
  // Rows keep the list's order.
  bool MoveItems(int, std::vector<int>&) override { return false; }

  // The data-set-changed notification: every row is drawn again.
  void NotifyDataSetChanged() { NotifyChanged(); }
  bool OnActionClick(int row);
  bool OnRemoveClick(int row);

 private:
  void SubscribeRowButtons(ui::SWindow* panel);

  CiImgItemList* list_ = nullptr;
  IImgListItemClickListener* listener_ = nullptr;
  ui::ITooltipWindow* tooltip_ = nullptr;
  ui::SMgrTooltip* tooltipManager_ = nullptr;
  std::set<int> subscribedButtons_;  // element handles, never reused
};

}  // namespace tw::modules::imagegif
