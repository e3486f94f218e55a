/*
 * Implements the item-independent parts of the file list adapters: column names, the header count,
 * cell setters and the name cell's tip. UpdateHeaderText is the UI thread's point for catching up
 * with rows that the loading thread appended. It rebuilds the view and switches the empty look
 * only when the count differs from the count the view last saw.
 */
#include "app/ui/lists/FileListAdapterBase.h"

#include "app/ui/lists/RowButtons.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/layout/LayoutNode.h"

namespace tw::ui {

// Column 0 is named "col1".
std::wstring FileListAdapterBase::GetColumnName(int column) { return tw::FormatWide(L"col%d", column + 1); }

std::wstring FileListAdapterBase::HeaderText() { return ListHeaderText(GetCount()); }

void FileListAdapterBase::UpdateHeaderText() {
  // The loading thread only appends (it must not touch the view): every
  // page refreshes the header once it has, and the rows follow here.
  if (const int count = GetCount(); count != NotifiedCount()) {
    ShowEmpty(count == 0);
    NotifyChanged();
  }
  if (header_) header_->SetItemText(0, HeaderText());
}

bool FileListAdapterBase::PreparePanel(ui::SWindow* panel, const ui::LayoutNode& templateNode) {
  if (!panel) return false;
  // A reused panel already has its children and is not built again from the template.
  if (panel->GetChildrenCount() == 0) panel->CreateChildrenFromNodes(templateNode.children);
  return true;
}

void FileListAdapterBase::SetText(ui::SWindow* panel, std::wstring_view name, const std::wstring& text) {
  if (ui::SWindow* w = panel->FindChildByName(name)) w->SetWindowText(text);
}

void FileListAdapterBase::SetAttr(ui::SWindow* panel, std::wstring_view name, std::wstring_view attr,
                                  const std::wstring& value) {
  if (ui::SWindow* w = panel->FindChildByName(name)) w->SetAttribute(attr, value);
}

void FileListAdapterBase::RouteTip(ui::SWindow* panel, const wchar_t* name) {
  // Without both a tooltip and a manager the cell gets no routed tip.
  if (ui::SWindow* w = panel->FindChildByName(name); w && tooltip_ && tooltipManager_)
    tooltipManager_->SetWindowTip(w, tooltip_);
}

}  // namespace tw::ui
