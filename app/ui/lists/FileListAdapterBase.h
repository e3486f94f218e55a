#pragma once
// The file lists' adapter base that does not depend on the item type: the
// header's count, the name cell's tip, the row cells and the empty state.
#include <set>
#include <string>
#include <string_view>

#include "app/ui/lists/SMcAdapterBaseEx.h"

namespace tw::ui {

class ITooltipWindow;
class SMgrTooltip;
class SHeaderCtrl;
struct LayoutNode;

class FileListAdapterBase : public SMcAdapterBaseEx {
 public:
  std::wstring GetColumnName(int column) override;

  // First header column: "   文件名称" or "   文件名称（%d）", translated.
  std::wstring HeaderText();
  // Shows the list's count, on the UI thread: HeaderText in the header set
  // with SetHeader, and the rows the loading thread appended in the view.
  void UpdateHeaderText();
  // The list view draws its rows again (progress, states).
  void RedrawRows() { NotifyInvalidated(); }
  // The list view builds its rows again (after rows changed while it was hidden).
  void ReloadRows() { NotifyChanged(); }

  // Any may be null; the page sets them once, before the first row is drawn.
  void SetHeader(ui::SHeaderCtrl* header) { header_ = header; }
  // Rows route the tip of their name cell to `tooltip` through `manager`.
  void SetTooltip(ITooltipWindow* tooltip, SMgrTooltip* manager) {
    tooltip_ = tooltip;
    tooltipManager_ = manager;
  }

 protected:
  // Fills an empty panel from the row template; false when there is no panel.
  static bool PreparePanel(ui::SWindow* panel, const ui::LayoutNode& templateNode);
  // Set the text or an attribute of the panel's element `name`, when it has one.
  static void SetText(ui::SWindow* panel, std::wstring_view name, const std::wstring& text);
  static void SetAttr(ui::SWindow* panel, std::wstring_view name, std::wstring_view attr, const std::wstring& value);
  // Routes the tip of the panel's element `name` to the list's tooltip, once both are set.
  void RouteTip(ui::SWindow* panel, const wchar_t* name);
  // The page's look of a list with or without rows.
  virtual void ShowEmpty(bool empty) = 0;

  std::set<int> subscribedButtons_;  // element handles, never reused

 private:
  ui::SHeaderCtrl* header_ = nullptr;
  ITooltipWindow* tooltip_ = nullptr;
  SMgrTooltip* tooltipManager_ = nullptr;
};

}  // namespace tw::ui
