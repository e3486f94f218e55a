#pragma once
// "combobase": a closed box showing the selected row and an arrow; a click
// drops down a list in a popup window under it. The rows live in a list box
// that belongs to the combo ("items" child, as for "listbox"; the list's
// own attributes from a "liststyle" child). A selection change raises
// EventCBSelChange (19000) on the combo; OnSelChanging may refuse one.
#include <memory>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/controls/SListBox.h"

namespace tw::ui {

class SComboBase : public SWindow {
 public:
  SComboBase();
  ~SComboBase() override;

  int GetCount() const { return listBox_->GetCount(); }
  int AddString(std::wstring text, intptr_t data = 0) { return listBox_->AddString(std::move(text), data); }
  void DeleteAll() { listBox_->DeleteAll(); }
  std::wstring GetLBText(int index) const { return listBox_->GetText(index); }
  int GetCurSel() const { return listBox_->GetCurSel(); }
  // Changes the selection and raises EventCBSelChange when it changed;
  // false for an index out of range or a change OnSelChanging refused.
  bool SetCurSel(int index);
  // The list, whether it is in the drop-down or not.
  SListBox* GetListBox() const { return listBox_; }

  void DropDown();
  void CloseUp();
  bool IsDropped() const { return dropDown_ != nullptr; }
  SHostWnd* GetDropDownWnd() const { return dropDown_.get(); }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const LayoutNode& node) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  void OnLButtonDown(Point pt, unsigned keys) override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  void OnScaleChanged(int scale) override;
  // Asked before a change; false keeps the old selection.
  virtual bool OnSelChanging(int oldSel, int newSel);
  // The list shown in the drop-down; the program's combos make their own.
  virtual std::unique_ptr<SListBox> CreateListBox();
  // Puts another list in place of the combo's (while closed).
  void ReplaceListBox(std::unique_ptr<SListBox> list);
  // Height of the drop-down in pixels.
  virtual int GetDropDownHeight();
  // The drop-down's screen rectangle, below the combo (`downward`) or above
  // it when the screen has no room below; a combo may move or widen it.
  virtual void AdjustDropDownRect(Rect& /*screen*/, bool /*downward*/) {}
  int GetDropHeightSetting() const { return dropHeight100_; }

 private:
  class DropDownFilter;
  void TakeListBack();
  void HookList();

  std::unique_ptr<SListBox> list_;  // while the list is not dropped down
  SListBox* listBox_ = nullptr;
  LayoutNode listStyle_;
  std::unique_ptr<SHostWnd> dropDown_;
  // Closed drop-downs, kept until the input that closed them has returned.
  std::vector<std::shared_ptr<SHostWnd>> closed_;
  std::unique_ptr<DropDownFilter> filter_;
  SHostWnd* filteredHost_ = nullptr;
  int dropHeight100_ = 200;
  std::wstring cueText_;
  int listCookie_ = 0;
};

}  // namespace tw::ui
