#pragma once
// The adapter of the video and GIF pages: one row per media file. The
// loading thread appends rows while the UI thread draws them (TItemRows).
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/lists/CPIControler.h"
#include "app/ui/lists/CPInfoItem.h"
#include "app/ui/lists/SMcAdapterBaseEx.h"
#include "app/ui/lists/TItemRows.h"

class ITooltipWindow;
class SMgrTooltip;

namespace tw::ui {
class SHeaderCtrl;
}

namespace tw::shell {

// Ceiling of the target video bit rate the settings dialog offers: the
// frame's pixel count, or 70 % of the source rate when that is lower.
std::int64_t VideoSettingsCeiling(int width, int height, std::int64_t videoKbps);

class CPCompressAdapter : public SMcAdapterBaseEx {
 public:
  using Analyser = std::function<int(CPInfoItem&)>;
  // Runs the per-file settings dialog modally; 1 = OK, and the dialog has
  // then written the item's mode, percent and target video rate.
  using SettingsDialog = std::function<int(CPInfoItem& item, std::int64_t ceiling)>;

  // Any pointer may be null; `analyse` runs the synchronous analysis of AddFile.
  CPCompressAdapter(ui::SWindow* emptyHint, ui::SWindow* listContainer, CPIControler* controller,
                    IAnalysisQueue* analysis, Analyser analyse);

  int GetCount() override;
  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  std::wstring GetColumnName(int column) override;
  bool MoveItems(int row, std::vector<int>& selection) override;

  // UI thread: adds the paths not yet listed and queues their analysis.
  int AddFiles(const std::vector<std::wstring>& paths);
  // Loading thread: analyses at once; a failed file leaves no trace.
  bool AddFile(const std::wstring& path);
  void RemoveAt(int row);
  // The removed item's path, empty when it is not listed.
  std::wstring RemoveItem(const CPInfoItem* item);
  // The caller has stopped every mission first.
  void RemoveAll();
  bool StartAll();

  InfoItemPtr ItemAt(int row);
  // Row of the item with this sequence id, -1 when it is gone.
  int RowOfSeq(std::uint64_t seq);
  std::vector<InfoItemPtr> Items();
  // First header column: "   文件名称" or "   文件名称（%d）", translated.
  std::wstring HeaderText();
  // Shows HeaderText in the header set with SetHeader.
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
  // The video page's settings button; the GIF page's rows have none.
  void SetSettingsDialog(SettingsDialog dialog) { settings_ = std::move(dialog); }

  // The row buttons, with the row of the clicked panel.
  void OnRemoveClicked(int row);
  void OnStartClicked(int row);
  void OnSettingsClicked(int row);

 private:
  void ShowEmpty(bool empty);
  // Once per button: panels are reused for other rows as the view scrolls.
  void SubscribeRowButtons(ui::SWindow* panel);

  ui::SWindow* emptyHint_;
  ui::SWindow* listContainer_;
  CPIControler* controller_;
  IAnalysisQueue* analysis_;
  Analyser analyse_;
  SettingsDialog settings_;
  ui::SHeaderCtrl* header_ = nullptr;
  ITooltipWindow* tooltip_ = nullptr;
  SMgrTooltip* tooltipManager_ = nullptr;
  std::set<int> subscribedButtons_;  // element handles, never reused

  TItemRows<CPInfoItem> rows_;
};

}  // namespace tw::shell
