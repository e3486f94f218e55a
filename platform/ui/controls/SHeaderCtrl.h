#pragma once
// "header": the column strip of a list. Items come from code or from an
// "items" child: <items><item width="120" sortFlag="0">Name</item></items>.
// A click on an item raises EventHeaderClick (18000); dragging an item's
// right edge resizes it, raising EventHeaderItemChanging (18001) on each
// step (unless "fixWidth"); with "itemSwapEnable" dragging an item onto
// another moves it there and raises EventHeaderItemSwap (18003). Items keep
// the index they were added with ("original index") when they move. A text
// longer than its column ends in "..." and is the header's tooltip.
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"

namespace tw::ui {

class SHeaderCtrl : public SWindow {
 public:
  struct Item {
    std::wstring text;
    int width100 = 0;   // at 100 percent
    int sortFlag = 0;   // 0 none, 1 ascending, 2 descending
    int originalIndex = 0;
    intptr_t data = 0;
  };

  SHeaderCtrl();
  int InsertItem(int index, std::wstring text, int width100, int sortFlag = 0, intptr_t data = 0);
  bool DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  const Item& GetItem(int index) const { return items_[index]; }
  // Widths in pixels at the element's scale, in display order.
  int GetItemWidth(int index) const;
  bool SetItemWidth(int index, int widthPx);
  void SetItemSort(int index, int sortFlag);
  bool SetItemText(int index, std::wstring text);
  int GetTotalWidth() const;
  // Display rectangle of an item (host coordinates).
  Rect GetItemRect(int index) const;
  // Where an item's text is drawn (host coordinates); a longer text ends in "...".
  virtual Rect GetItemTextRect(int index) const;
  int HitItem(Point pt) const;

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const LayoutNode& node) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  virtual void DrawItem(Canvas& canvas, const Rect& rect, int index, int state);
  // The room for item `index`'s text inside its rectangle: a left margin
  // that lines the text up with the list's cells, and at the right only a
  // gap to the next column or the room of the sort mark.
  Rect TextRoomIn(const Rect& item, int index) const;
  void OnLButtonDown(Point pt, unsigned keys) override;
  void OnMouseMove(Point pt, unsigned keys) override;
  void OnLButtonUp(Point pt, unsigned keys) override;
  void OnMouseLeave() override;
  // The pointer's arrival sets the tooltip to the whole texts of the items
  // that end in "...", so a text too long for its column can still be read.
  void OnMouseHover() override;

 private:
  // The item whose right edge is near the point, or -1.
  int HitDivider(Point pt) const;

  std::vector<Item> items_;
  std::wstring itemSkin_;
  bool fixWidth_ = false;
  bool swapEnable_ = false;
  int hover_ = -1;
  int pressed_ = -1;
  int sizing_ = -1;
  int sizingStartX_ = 0;
  int sizingStartWidth_ = 0;
  bool dragged_ = false;
};

}  // namespace tw::ui
