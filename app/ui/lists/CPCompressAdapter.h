#pragma once
// The adapter of the video and GIF pages: one row per media file. The
// loading thread appends rows while the UI thread draws them (TFileListAdapter).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/lists/CPIControler.h"
#include "app/ui/lists/CPInfoItem.h"
#include "app/ui/lists/TFileListAdapter.h"

namespace tw::ui {

// Ceiling of the target video bit rate the settings dialog offers: the
// frame's pixel count, or 70 % of the source rate when that is lower.
std::int64_t VideoSettingsCeiling(int width, int height, std::int64_t videoKbps);

class CPCompressAdapter : public TFileListAdapter<CPInfoItem, CPIControler> {
 public:
  using Analyser = std::function<int(CPInfoItem&)>;
  // Runs the per-file settings dialog modally; 1 = OK, and the dialog has
  // then written the item's mode, percent and target video rate.
  using SettingsDialog = std::function<int(CPInfoItem& item, std::int64_t ceiling)>;

  // Any pointer may be null; `analyse` runs the synchronous analysis of AddFile.
  CPCompressAdapter(ui::SWindow* emptyHint, ui::SWindow* listContainer, CPIControler* controller,
                    IAnalysisQueue* analysis, Analyser analyse);

  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  bool MoveItems(int row, std::vector<int>& selection) override;

  // UI thread: adds the paths not yet listed and queues their analysis.
  int AddFiles(const std::vector<std::wstring>& paths);
  // Loading thread: analyses at once; a failed file leaves no trace but the
  // cause its analysis gave, in `reason` when given (none for a listed file).
  bool AddFile(const std::wstring& path, std::wstring* reason = nullptr);
  void RemoveAt(int row) override;
  void RemoveAll() override;

  // The video page's settings button; the GIF page's rows have none.
  void SetSettingsDialog(SettingsDialog dialog) { settings_ = std::move(dialog); }
  void OnSettingsClicked(int row);

 private:
  void ShowEmpty(bool empty) override;
  // Once per button: panels are reused for other rows as the view scrolls.
  void SubscribeRowButtons(ui::SWindow* panel);

  ui::SWindow* emptyHint_;
  ui::SWindow* listContainer_;
  IAnalysisQueue* analysis_;
  Analyser analyse_;
  SettingsDialog settings_;
};

}  // namespace tw::ui
