#pragma once
// The adapter of the video and GIF pages: one row per media file.
// The loading thread appends rows while the UI thread draws them, so the
// item vector and the path set sit behind one mutex held only briefly;
// readers copy the item's shared pointer out and draw from that.
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/shell/lists/CPIControler.h"
#include "app/shell/lists/CPInfoItem.h"
#include "app/shell/lists/SMcAdapterBaseEx.h"

namespace tw::shell {

class CPCompressAdapter : public SMcAdapterBaseEx {
 public:
  using Analyser = std::function<int(CPInfoItem&)>;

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

 private:
  void ShowEmpty(bool empty);

  ui::SWindow* emptyHint_;
  ui::SWindow* listContainer_;
  CPIControler* controller_;
  IAnalysisQueue* analysis_;
  Analyser analyse_;

  std::mutex itemsMutex_;  // guards items_ and listedPaths_
  std::vector<InfoItemPtr> items_;
  std::set<std::wstring> listedPaths_;
};

}  // namespace tw::shell
