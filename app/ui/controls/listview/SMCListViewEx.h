#pragma once
// "mclistviewex": the program's virtualised multi-column list. Rows are not
// elements of their own: the view keeps one row panel (made from the layout's
// "template" child) for each visible row, fills it through the adapter, and
// reuses panels of rows that scroll out, so a list of any length costs what
// a screen of rows costs. Columns come from the header child (any class
// answering "header"); each row panel's child named by the adapter's
// GetColumnName is placed under its column.
//
// The selection lives in the adapter; the view keeps a "selected row" for
// keys and events. Click, Ctrl+click, Shift+click, a rubber band from a press
// on empty space or an unselected row (scrolling by itself at the edges),
// and, with "canSwapItem", dragging the selection to another place. A double
// click on a row raises EventOfPanel on the view (inner event
// EventItemPanelDbClick, panel the row's).
//
// Row panels are children of the view, so elements inside rows (buttons,
// checks) get their input from the host as usual; the view sees the host's
// input first through a message filter and never consumes a press or a
// release, only the moves of a rubber band or a drag.
#include <memory>
#include <vector>

#include "app/ui/controls/listview/IMcAdapterEx.h"
#include "app/ui/controls/listview/ItemLocator.h"
#include "app/ui/controls/listview/ListScrollBar.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

class SItemPanel;

class SMCListViewEx : public ui::SWindow, private ui::IMessageFilter {
 public:
  SMCListViewEx();
  ~SMCListViewEx() override;

  // False when the layout gave no row template. Null takes the adapter away.
  bool SetAdapter(McAdapterPtr adapter);
  const McAdapterPtr& GetAdapter() const { return adapter_; }
  ui::SHeaderCtrl* GetHeader() const;

  int GetSel() const { return selected_; }
  // Only for rows below the count; -1 clears. With notify the changing event
  // may cancel the change.
  void SetSel(int row, bool notify = false);
  void EnsureVisible(int row);
  // Host coordinates of a row (it may lie outside the visible area).
  ui::Rect GetItemRect(int row) const;
  // The row under a point of the rows' area, or -1.
  int HitTestRow(ui::Point pt) const;
  // The panel of a visible row, or null.
  SItemPanel* GetItemPanel(int row) const;
  int GetFirstVisibleRow() const;
  int GetLastVisibleRow() const;
  int GetVisiblePanelCount() const { return static_cast<int>(visible_.size()); }
  // Every panel made so far, visible or pooled.
  int GetPanelCount() const;

  int GetScrollPos(bool vertical) const { return (vertical ? vbar_ : hbar_).pos; }
  void SetScrollPos(bool vertical, int pos);
  const ListScrollBar& GetScrollBar(bool vertical) const { return vertical ? vbar_ : hbar_; }
  // Where the rows are drawn: the client area less header and scroll bars.
  ui::Rect GetRowsArea() const { return rowsArea_; }
  bool IsBoxSelecting() const { return band_; }
  // Ends a rubber band or a row drag under way: its rows were replaced (a
  // double click that opened another folder), so the press must not go on
  // choosing rows of the new ones.
  void EndPointerGesture();

  // The adapter's notifications.
  void OnDataSetChanged();
  void OnDataSetInvalidated();

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  bool InitChildNode(const ui::LayoutNode& node) override;
  void OnInitFinished() override;
  void LayoutChildren(const ui::Rect& area) override;
  bool PlacesChildrenItself() const override { return true; }
  void OnPaint(ui::Canvas& canvas) override;
  void OnScaleChanged(int scale) override;
  void OnLButtonDown(ui::Point pt, unsigned keys) override;
  void OnMouseMove(ui::Point pt, unsigned keys) override;
  void OnLButtonUp(ui::Point pt, unsigned keys) override;
  bool OnMouseWheel(ui::Point pt, int delta) override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  void OnKillFocus() override;
  void OnTimer(UINT_PTR id) override;

 private:
  class Observer;
  class Overlay;
  friend class Overlay;
  struct VisibleRow {
    SItemPanel* panel;
    int row;
  };

  static ListScrollBar MakeBar(bool vertical) {
    ListScrollBar bar;
    bar.vertical = vertical;
    return bar;
  }
  bool PreTranslateMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void HookHost();
  bool InRows(ui::Point pt) const;
  void RowsButtonDown(ui::Point pt, unsigned keys);
  bool RowsMouseMove(ui::Point pt, unsigned keys);
  void RowsButtonUp(ui::Point pt, unsigned keys);
  void UpdateHover(int row);
  void StartBand(ui::Point pt, int row);
  void EndBand();
  void ExtendBandAfterScroll(int scrolled);
  void ClickRow(int row);
  // EventOfPanel from the view, its inner event the row panel's double click.
  void FireRowDoubleClick(int row);

  void Relayout();
  void UpdateScrollBars();
  void PlaceHeader();
  void RebuildVisibleRows();
  SItemPanel* TakePanel(int viewType);
  void PlaceColumns(SItemPanel* panel, const ui::Rect& rect);
  void DropPanels();
  void OnColumnsChanged();
  void OnHeaderClick(int item);
  void PaintOverlay(ui::Canvas& canvas);
  int LineHeight() const;
  int ScrollBarWidth() const;
  std::int64_t NowMs() const;

  McAdapterPtr adapter_;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<ItemLocator> locator_;
  bool hasTemplate_ = false;
  ui::LayoutNode template_;
  ui::Dim itemHeight_{0, ui::Unit::Dp};
  ui::Dim defHeight_{30, ui::Unit::Dp};

  int headerHandle_ = 0;
  ui::SWindow* rows_ = nullptr;     // holder of the row panels
  ui::SWindow* overlay_ = nullptr;  // dividers, rubber band, drop line
  std::vector<VisibleRow> visible_;
  std::vector<std::vector<SItemPanel*>> pools_;  // hidden panels by view type
  bool invalidated_ = true;

  ListScrollBar vbar_ = MakeBar(true);
  ListScrollBar hbar_ = MakeBar(false);
  ui::Rect client_;
  ui::Rect rowsArea_;
  int thumbDrag_ = 0;  // 1 vertical, 2 horizontal
  int thumbGrab_ = 0;

  int selected_ = -1;
  int hoverRow_ = -1;

  // Layout values.
  ui::Dim headerHeight_{30, ui::Unit::Dp};
  ui::Dim dividerSize_{0, ui::Unit::Dp};
  ui::Dim sbWidth_{10, ui::Unit::Dp};
  std::wstring dividerSkin_;
  std::wstring sbSkin_;
  int hotTrack_ = 0;
  int wantTab_ = 0;
  int canSwapItem_ = 1;
  ui::Color colorSwapLine_{0, 0, 0, 255};
  ui::Color colorDropBk_{0, 0, 255, 0};
  int dropBkAlpha_ = 88;
  bool hscrollShow_ = true;
  bool vscrollShow_ = true;
  int dropLineHeight_ = 1;

  // Input modes.
  std::int64_t pressTime_ = 0;
  bool dragPrepared_ = false;
  bool dragArmed_ = false;
  bool dragMoved_ = false;
  bool dropAbove_ = false;
  bool band_ = false;
  ui::Point bandStart_;
  ui::Point bandNow_;
  bool autoLeft_ = false, autoRight_ = false, autoUp_ = false, autoDown_ = false;
  bool timerRunning_ = false;
  ui::SHostWnd* filterHost_ = nullptr;
};

}  // namespace tw::ui
