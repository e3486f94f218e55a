/*
 * Fills each row of the failed-files list from the name vector and names its columns.
 */
#include "app/shell/loading/CPFaildFilesAdapter.h"

#include "platform/base/WideFormat.h"
#include "platform/ui/SWindow.h"

namespace tw::shell {

void CPFaildFilesAdapter::GetView(int row, tw::ui::SWindow* itemPanel, const tw::ui::LayoutNode& templateNode) {
  if (!itemPanel || row < 0 || row >= GetCount()) return;
  // A recycled panel keeps the children it already has; only an empty one is built from the
  // template.
  if (itemPanel->GetChildrenCount() == 0) itemPanel->CreateChildrenFromNodes(templateNode.children);
  if (tw::ui::SWindow* name = itemPanel->FindChildByName(L"itemFileName")) {
    name->SetWindowText(names_[static_cast<size_t>(row)]);
    name->SetToolTipText(names_[static_cast<size_t>(row)]);
  }
}

// Columns are numbered from one, so column 0 is "col1".
std::wstring CPFaildFilesAdapter::GetColumnName(int column) { return tw::FormatWide(L"col%d", column + 1); }

}  // namespace tw::shell
