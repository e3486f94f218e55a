#pragma once
// The list adapter of the Office and PDF pages: one row per document. The
// loading thread appends rows while the UI thread draws them (TItemRows).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/modules/documents/lists/IDocControler.h"
#include "app/ui/lists/CPOfficeItem.h"
#include "app/ui/lists/SMcAdapterBaseEx.h"
#include "app/ui/lists/TItemRows.h"

class ITooltipWindow;
class SMgrTooltip;

namespace tw::ui {
class SHeaderCtrl;
}

namespace tw::shell {

class CPDocAdapter : public SMcAdapterBaseEx {
 public:
  int GetCount() override;
  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  std::wstring GetColumnName(int column) override;
  bool MoveItems(int row, std::vector<int>& selection) override;

  // UI thread: adds the paths not yet listed (compared exactly); returns how many.
  int AddFiles(const std::vector<std::wstring>& paths);
  // Loading thread: adds one path unless listed; the page redraws later.
  bool AddFile(const std::wstring& path);
  void RemoveAt(int row);
  // The removed item's path, empty when it is not listed.
  std::wstring RemoveItem(const CPOfficeItem* item);
  // The caller has stopped every mission first.
  void RemoveAll();
  // Resets the idle and finished rows and hands the list to the controller.
  bool StartAll();

  OfficeItemPtr ItemAt(int row);
  int RowOfSeq(std::uint64_t seq);
  std::vector<OfficeItemPtr> Items();
  // First header column: "   文件名称" or "   文件名称（%d）", translated.
  std::wstring HeaderText();
  void UpdateHeaderText();
  void RedrawRows() { NotifyInvalidated(); }
  void ReloadRows() { NotifyChanged(); }

  void SetHeader(ui::SHeaderCtrl* header) { header_ = header; }
  void SetTooltip(ITooltipWindow* tooltip, SMgrTooltip* manager) {
    tooltip_ = tooltip;
    tooltipManager_ = manager;
  }

  // The row buttons, with the row of the clicked panel.
  void OnRemoveClicked(int row);
  void OnStartClicked(int row);

 protected:
  // Any pointer may be null.
  CPDocAdapter(OfficeItemKind kind, ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller);

 private:
  void ShowEmpty(bool empty);

  OfficeItemKind kind_;
  ui::SWindow* emptyHint_;
  ui::SWindow* rightPanel_;
  IDocControler* controller_;
  ui::SHeaderCtrl* header_ = nullptr;
  ITooltipWindow* tooltip_ = nullptr;
  SMgrTooltip* tooltipManager_ = nullptr;
  std::set<int> subscribedButtons_;  // element handles, never reused

  TItemRows<CPOfficeItem> rows_;
};

// The Office pages' rows: extensions lower-cased.
class CPOfficeAdapter : public CPDocAdapter {
 public:
  CPOfficeAdapter(ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller)
      : CPDocAdapter(OfficeItemKind::Office, emptyHint, rightPanel, controller) {}
};

// The PDF page's rows: extensions as they are.
class CPPDFAdapter : public CPDocAdapter {
 public:
  CPPDFAdapter(ui::SWindow* emptyHint, ui::SWindow* rightPanel, IDocControler* controller)
      : CPDocAdapter(OfficeItemKind::Pdf, emptyHint, rightPanel, controller) {}
};

}  // namespace tw::shell
