#pragma once
// "listbox": rows of text (with an integer of data each), one selected.
// Rows come from code or from an "items" child: <items><item text="" data=""/></items>.
// A click or the arrow keys change the selection and raise
// EventLBSelChanged (12001); code changes it quietly unless asked.
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"

namespace tw::ui {

class SListBox : public SWindow {
 public:
  SListBox();
  int AddString(std::wstring text, intptr_t data = 0);
  bool DeleteString(int index);
  void DeleteAll();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::wstring GetText(int index) const;
  intptr_t GetItemData(int index) const;
  int GetCurSel() const { return curSel_; }
  // -1 clears the selection; an index out of range is refused.
  bool SetCurSel(int index, bool notify = false);
  int GetItemHeight() const { return ScalePx(itemHeight100_); }
  // Icon index of a row (-1: none), drawn by list boxes with pictures.
  int GetItemIcon(int index) const;
  bool SetItemIcon(int index, int icon);
  // The row under a point (host coordinates), or -1.
  int HitRow(Point pt) const;
  // Makes the row visible by scrolling.
  void EnsureVisible(int index);

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const LayoutNode& node) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  void OnLButtonDown(Point pt, unsigned keys) override;
  void OnLButtonUp(Point pt, unsigned keys) override;
  void OnMouseMove(Point pt, unsigned keys) override;
  void OnMouseLeave() override;
  bool OnMouseWheel(Point pt, int delta) override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  // Draws one row; the program's list boxes add pictures.
  virtual void DrawItem(Canvas& canvas, int index, const Rect& rect, bool selected, bool hover);
  // Distance from one row's top to the next: the row height unless the
  // rows have gaps between them.
  virtual int GetItemPitch() const { return GetItemHeight(); }
  int GetScrollY() const { return scrollY_; }
  int GetHoverRow() const { return hover_; }

 private:
  struct Item {
    std::wstring text;
    intptr_t data = 0;
    int icon = -1;
  };
  std::vector<Item> items_;
  int curSel_ = -1;
  int hover_ = -1;
  int scrollY_ = 0;
  int itemHeight100_ = 24;
  std::optional<Color> colorSelBkgnd_;
  std::optional<Color> colorHoverBkgnd_;
  std::optional<Color> colorSelText_;
};

}  // namespace tw::ui
