#pragma once
// What the multi-column list view asks of its adapter: the rows, their
// content and view types, the column names of a row panel, sorting, and the
// selection, which the adapter holds. Rows are indices, -1 = none.
// An adapter tells its registered observers when its data changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutNode.h"
#include "platform/ui/UiTypes.h"

namespace tw::ui {
class SWindow;
}

namespace tw::ui {

class IDataSetObserver {
 public:
  virtual ~IDataSetObserver() = default;
  virtual void OnChanged() = 0;
  // The rows must be rebuilt at the next paint.
  virtual void OnInvalidated() = 0;
  virtual void OnItemChanged(int row) = 0;
};

// State bits passed to GetItemViewType.
inline constexpr unsigned kItemStateHover = 1;
inline constexpr unsigned kItemStateSelected = 4;

class IMcAdapterEx {
 public:
  virtual ~IMcAdapterEx() = default;

  // The adapter keeps the observer until it is unregistered (not owned).
  virtual void RegisterObserver(IDataSetObserver* observer) = 0;
  virtual void UnregisterObserver(IDataSetObserver* observer) = 0;

  virtual int GetCount() = 0;
  // Fills a row panel with the row's content.
  virtual void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) = 0;
  virtual int GetItemViewType(int row, unsigned /*state*/) { return GetItemViewType(row); }
  virtual int GetItemViewType(int /*row*/) { return 0; }
  virtual int GetViewTypeCount() { return 1; }
  // Height of a row of variable height, for a panel `width` pixels wide.
  virtual ui::Size GetViewDesiredSize(int row, ui::SWindow* itemPanel, int width) = 0;
  virtual bool IsEmpty() { return GetCount() == 0; }
  virtual intptr_t GetItemData(int /*row*/) { return 0; }
  virtual std::wstring GetItemDesc(int /*row*/) { return {}; }
  // Called once when the adapter is set.
  virtual void InitByTemplate(const ui::LayoutNode& /*templateNode*/) {}
  // Name of the row panel's child that shows the column.
  virtual std::wstring GetColumnName(int column) = 0;
  // Header click on `column` (original index); the adapter sorts and
  // rewrites `sortFlags` (indexed by original column); false = unchanged.
  virtual bool OnSort(int /*column*/, std::vector<int>& /*sortFlags*/) { return false; }

  virtual void ToggleSelect(int row) = 0;
  virtual void SelectRangeTo(int row) = 0;
  virtual void ClearSelection() = 0;
  virtual void SelectSingle(int row) = 0;
  virtual bool IsSelected(int row) = 0;
  virtual void BeginBoxSelect(int row) = 0;
  virtual void ExtendBoxSelect(int row) = 0;
  virtual void EndBoxSelect() {}
  // Drop of the dragged selection before `row`.
  virtual void MoveSelectionTo(int row) = 0;
  virtual std::vector<int> GetSelection() = 0;
};

using McAdapterPtr = std::shared_ptr<IMcAdapterEx>;

}  // namespace tw::ui
