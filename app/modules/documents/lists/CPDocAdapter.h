#pragma once
// The list adapter of the Office and PDF pages: one row per document. The
// loading thread appends rows while the UI thread draws them (TFileListAdapter).
#include <string>
#include <vector>

#include "app/modules/documents/lists/IDocControler.h"
#include "app/ui/lists/CPOfficeItem.h"
#include "app/ui/lists/TFileListAdapter.h"

namespace tw::modules::documents {

class CPDocAdapter : public ui::TFileListAdapter<ui::CPOfficeItem, IDocControler> {
 public:
  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  bool MoveItems(int row, std::vector<int>& selection) override;

  // UI thread: adds the paths not yet listed (compared exactly); returns how many.
  int AddFiles(const std::vector<std::wstring>& paths);
  // Loading thread: adds one path unless listed; the page redraws later.
  bool AddFile(const std::wstring& path);
  void RemoveAt(int row) override;

 protected:
  // Any pointer may be null.
  CPDocAdapter(ui::OfficeItemKind kind, ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller);

 private:
  void ShowEmpty(bool empty) override;

  ui::OfficeItemKind kind_;
  ui::SWindow* emptyHint_;
  ui::SWindow* rightPanel_;
};

// The Office pages' rows: extensions lower-cased.
class CPOfficeAdapter : public CPDocAdapter {
 public:
  CPOfficeAdapter(ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller)
      : CPDocAdapter(ui::OfficeItemKind::Office, emptyHint, rightPanel, controller) {}
};

// The PDF page's rows: extensions as they are.
class CPPDFAdapter : public CPDocAdapter {
 public:
  CPPDFAdapter(ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller)
      : CPDocAdapter(ui::OfficeItemKind::Pdf, emptyHint, rightPanel, controller) {}
};

}  // namespace tw::modules::documents
