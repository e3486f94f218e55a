#pragma once
// The rows of one folder of an archive listing for the preview list: the
// go-up row first, then folders, then files, each group in natural name
// order. The entries belong to the dialog's tree, which must not change
// while the adapter is set on a list.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/archive/ArchiveEntry.h"
#include "app/ui/controls/listview/IMcAdapterEx.h"
#include "platform/ui/paint/Image.h"

namespace tw::archive {

// Natural order of two names: ASCII letters compared without case, runs of
// digits compared as numbers (file2 before file10).
bool ZipNameLess(const std::wstring& a, const std::wstring& b);

class CZipAdpter : public tw::ui::IMcAdapterEx {
 public:
  explicit CZipAdpter(const std::vector<ArchiveEntry*>& entries);

  void SetEntries(const std::vector<ArchiveEntry*>& entries);
  const std::vector<ArchiveEntry*>& Entries() const { return entries_; }
  ArchiveEntry* EntryAt(int row) const;
  void NotifyChanged();

  void RegisterObserver(tw::ui::IDataSetObserver* observer) override;
  void UnregisterObserver(tw::ui::IDataSetObserver* observer) override;
  int GetCount() override { return static_cast<int>(entries_.size()); }
  void GetView(int row, tw::ui::SWindow* itemPanel, const tw::ui::LayoutNode& templateNode) override;
  tw::ui::Size GetViewDesiredSize(int row, tw::ui::SWindow* itemPanel, int width) override;
  std::wstring GetColumnName(int column) override { return L"col" + std::to_wstring(column + 1); }

  void ToggleSelect(int row) override;
  void SelectRangeTo(int row) override;
  void ClearSelection() override { selection_.clear(); }
  void SelectSingle(int row) override;
  bool IsSelected(int row) override { return selection_.count(row) != 0; }
  void BeginBoxSelect(int row) override;
  void ExtendBoxSelect(int row) override;
  // Rows of an archive listing keep their order.
  void MoveSelectionTo(int /*row*/) override {}
  std::vector<int> GetSelection() override { return {selection_.begin(), selection_.end()}; }
  // The selected entries, go-up row left out.
  std::vector<ArchiveEntry*> SelectedEntries() const;

 private:
  void SelectSpan(int from, int to);
  // Icons by lower-case extension ("/" for folders) at one pixel size.
  tw::ui::ImagePtr IconFor(const ArchiveEntry& entry, int pixels);

  std::vector<ArchiveEntry*> entries_;
  std::set<int> selection_;
  int anchor_ = -1;
  std::vector<tw::ui::IDataSetObserver*> observers_;
  std::map<std::wstring, tw::ui::ImagePtr> icons_;
  int iconPixels_ = 0;
};

}  // namespace tw::archive
