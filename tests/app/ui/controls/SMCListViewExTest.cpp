/*
 * Tests the multi-column list view. The layout has a 30-pixel header of four columns, 100, 80, 80
 * and 80 wide, a 10-pixel scroll bar and a row template of four text cells. A TestAdapter with a
 * chosen row count fills the rows. The view keeps item panels only for visible rows and asks the
 * adapter to fill them. Tests check panel counts and fill counts, selection as both the view and
 * the adapter see it, scrolling, band and drag gestures, and header sort, resize and swap. They
 * also check painting through snapshots and scaling. Hosts are 400 by 300, leaving 270 pixels for
 * rows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"
#include "tests/app/ui/controls/TestAdapter.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

using ui::Point;

// viewAttrs go into the view's tag. templateAttrs set the row height rule, such as a fixed
// itemHeight or a defHeight for rows of varying height. The header allows its items to be swapped,
// and selected rows are painted #3366FF.
std::string ListXml(const std::string& viewAttrs, const std::string& templateAttrs = "itemHeight=\"20px\"") {
  return "<mclistviewex name=\"lv\" pos=\"0,0,-0,-0\" headerHeight=\"30px\" sbWidth=\"10px\" " + viewAttrs +
         ">"
         "<header2 name=\"hdr\" itemSwapEnable=\"1\"><items><item width=\"100\">Name</item>"
         "<item width=\"80\">Size</item><item width=\"80\">Type</item><item width=\"80\">Date</item></items></header2>"
         "<template " + templateAttrs + " colorSelected=\"#3366FF\"><text name=\"c0\"/><text name=\"c1\"/>"
         "<text name=\"c2\"/><text name=\"c3\"/></template></mclistviewex>";
}

class ListView : public test::ControlsFixture {
 protected:
  // With canSwapItem off, a press on a row followed by a move draws a rubber band. The
  // drag-to-move test turns it on.
  SMCListViewEx& Make(int rows, const std::string& viewAttrs = "canSwapItem=\"0\"",
                      const std::string& templateAttrs = "itemHeight=\"20px\"") {
    Host(ListXml(viewAttrs, templateAttrs));
    view_ = host_->FindChildByName2<SMCListViewEx>(L"lv");
    EXPECT_NE(view_, nullptr);
    adapter_ = std::make_shared<test::TestAdapter>(rows);
    // SetAdapter fails when the view has no template, as NoTemplateNoAdapter shows.
    EXPECT_TRUE(view_->SetAdapter(adapter_));
    return *view_;
  }
  // Centre of a visible row.
  Point RowPoint(int row) const {
    ui::Rect r = view_->GetItemRect(row);
    // The point is 30 pixels in from the row's left, inside the first 100-pixel column, and at the
    // row's vertical middle.
    return {r.left + 30, (r.top + r.bottom) / 2};
  }
  std::wstring CellText(int row, int column) const {
    SItemPanel* p = view_->GetItemPanel(row);
    // A row that is not visible has no panel, so its text reads as empty.
    return p ? p->FindChildByName(L"c" + std::to_wstring(column))->GetWindowText() : L"";
  }
  SMCListViewEx* view_ = nullptr;
  std::shared_ptr<test::TestAdapter> adapter_;
};

TEST_F(ListView, OnlyVisibleRowsHavePanelsWhateverTheCount) {
  auto& view = Make(100000);
  // 300 - 30 header = 270 pixels of rows of 20: 13 rows and a part.
  EXPECT_EQ(view.GetVisiblePanelCount(), 14);
  // At most one panel beyond the 14 visible ones may exist.
  EXPECT_LE(view.GetPanelCount(), 15);
  EXPECT_TRUE(view.GetScrollBar(true).shown);
  // The range covers every row's pixels: 100000 rows of 20 is 2,000,000 pixels, so positions run
  // from 0 to 1,999,999.
  EXPECT_EQ(view.GetScrollBar(true).max, 100000 * 20 - 1);
  int before = adapter_->views;
  // Position 1,000,000 is the top of row 50000, which therefore becomes the first visible row.
  view.SetScrollPos(true, 50000 * 20);
  EXPECT_EQ(view.GetFirstVisibleRow(), 50000);
  EXPECT_EQ(CellText(50000, 1), L"r50000c1");
  EXPECT_LE(adapter_->views - before, 15);  // one screen of rows filled, not the list
  // After the jump the panels stay bounded, at most 30, or about two screens of 14.
  EXPECT_LE(view.GetPanelCount(), 30);
}

TEST_F(ListView, EndKeyScrollsToTheLastOfAHundredThousandRows) {
  auto& view = Make(100000);
  view.SetFocus();
  // End selects the last row and scrolls until that row is wholly inside the rows area.
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_END);
  EXPECT_EQ(view.GetSel(), 99999);
  EXPECT_EQ(view.GetLastVisibleRow(), 99999);
  EXPECT_EQ(view.GetScrollPos(true), view.GetScrollBar(true).MaxPos());
  ui::Rect last = view.GetItemRect(99999);
  EXPECT_EQ(last.bottom, view.GetRowsArea().bottom);  // flush with the bottom
  // The adapter is told the same selection: that single row.
  EXPECT_EQ(adapter_->GetSelection(), std::vector<int>{99999});
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_DOWN);  // already the last
  EXPECT_EQ(view.GetSel(), 99999);
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_HOME);
  EXPECT_EQ(view.GetSel(), 0);
  // Home brings both the selection and the scroll position back to the start.
  EXPECT_EQ(view.GetScrollPos(true), 0);
}

TEST_F(ListView, ArrowsMoveTheSelectionAndKeepItVisible) {
  auto& view = Make(100);
  std::vector<std::pair<int, int>> changed;
  view.SubscribeEvent(ui::kEvtLVSelChanged, [&](ui::EventArgs& e) {
    auto& c = static_cast<ui::EventLVSelChanged&>(e);
    changed.emplace_back(c.oldSel, c.newSel);
    return true;
  });
  view.SetFocus();
  // Fifteen Down presses from no selection: the first selects row 0 with old value -1, and each
  // later press moves one row, ending at 14.
  for (int i = 0; i < 15; ++i) host_->InjectKey(ui::WM_KEYDOWN, ui::VK_DOWN);
  EXPECT_EQ(view.GetSel(), 14);
  EXPECT_EQ(changed.front(), (std::pair{-1, 0}));
  EXPECT_EQ(changed.back(), (std::pair{13, 14}));
  // Row 14 lies below the 13 whole rows that fit at first, so the view must have scrolled to keep
  // it inside the rows area.
  ui::Rect r = view.GetItemRect(14);
  EXPECT_LE(r.bottom, view.GetRowsArea().bottom);
  EXPECT_GE(r.top, view.GetRowsArea().top);
  host_->InjectKey(ui::WM_KEYDOWN, ui::VK_UP);
  EXPECT_EQ(view.GetSel(), 13);
  host_->InjectKey(ui::WM_KEYDOWN, 0x22);  // Page Down
  // Page Down moves the selection to the last visible row. More than 20 shows the view scrolled
  // past the rows first on screen.
  EXPECT_EQ(view.GetSel(), view.GetLastVisibleRow());
  EXPECT_GT(view.GetSel(), 20);
}

TEST_F(ListView, ClickCtrlClickShiftClickAndEmptySpace) {
  auto& view = Make(5);
  // A plain click selects just that row, checks its panel and tells the adapter.
  Click(RowPoint(1));
  EXPECT_EQ(view.GetSel(), 1);
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{1}));
  EXPECT_TRUE(view.GetItemPanel(1)->GetState() & ui::kStateChecked);
  // Ctrl adds a row to the selection without dropping row 1.
  Click(RowPoint(3), ui::MK_CONTROL);
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(view.GetItemPanel(3)->GetState() & ui::kStateChecked);
  // Shift selects the range from the last clicked row, 3, to row 4, and replaces the earlier set,
  // so row 1 goes.
  Click(RowPoint(4), ui::MK_SHIFT);
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{3, 4}));
  EXPECT_TRUE(view.IsFocused());
  // Below the five rows is empty space: the selection goes.
  Click({50, view.GetItemRect(4).bottom + 40});
  EXPECT_EQ(view.GetSel(), -1);
  EXPECT_TRUE(adapter_->GetSelection().empty());
  EXPECT_FALSE(view.GetItemPanel(3)->GetState() & ui::kStateChecked);
}

TEST_F(ListView, RubberBandFromEmptySpaceSelectsTheRowsItCrosses) {
  auto& view = Make(6);
  // The band starts 30 pixels below the last of six rows, in empty space.
  Point start{60, view.GetItemRect(5).bottom + 30};
  host_->InjectMouse(ui::WM_MOUSEMOVE, start);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, start, ui::MK_LBUTTON);
  EXPECT_TRUE(view.IsBoxSelecting());
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(2), ui::MK_LBUTTON);
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{2}));  // started on no row: the crossed row
  host_->InjectMouse(ui::WM_LBUTTONUP, RowPoint(2));
  EXPECT_FALSE(view.IsBoxSelecting());
  // The adapter is told at least once that the band ended.
  EXPECT_GE(adapter_->boxEnds, 1);
  // From a row downwards.
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(1), ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(4), ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, RowPoint(4));
  // A band dragged from row 1 to row 4 selects every row between them as well.
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ListView, RubberBandBelowTheRowsKeepsScrollingUntilReleased) {
  auto& view = Make(200);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(2), ui::MK_LBUTTON);
  // Holding the button 5 pixels below the rows area starts automatic scrolling.
  host_->InjectMouse(ui::WM_MOUSEMOVE, {60, view.GetRowsArea().bottom + 5}, ui::MK_LBUTTON);
  Advance(100);  // ten ticks of the auto-scroll timer
  // Ten ticks moved the view 200 pixels, which is 20 per tick or one row of 20.
  EXPECT_EQ(view.GetScrollPos(true), 200);
  std::vector<int> sel = adapter_->GetSelection();
  EXPECT_EQ(sel.front(), 2);
  // The selection grows with the scroll, from the start row 2 to the new last visible row.
  EXPECT_EQ(sel.back(), view.GetLastVisibleRow());
  host_->InjectMouse(ui::WM_LBUTTONUP, {60, view.GetRowsArea().bottom + 5});
  Advance(100);
  EXPECT_EQ(view.GetScrollPos(true), 200);  // stopped with the button
}

TEST_F(ListView, CancelledChangeKeepsTheOldRow) {
  auto& view = Make(5);
  view.SetSel(1, true);
  view.SubscribeEvent(ui::kEvtLVSelChanging, [](ui::EventArgs& e) {
    // Cancelling the changing event refuses every later change.
    e.cancel = true;
    return true;
  });
  view.SetSel(3, true);
  EXPECT_EQ(view.GetSel(), 1);
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{1}));
  view.SetSel(7, true);  // beyond the count: ignored
  EXPECT_EQ(view.GetSel(), 1);
}

TEST_F(ListView, DroppingTheSelectionAsksToMoveItBeforeTheRow) {
  // canSwapItem is on, so a press on the selected row, held for 150 ms of offscreen time before
  // moving, drags the selection.
  auto& view = Make(8, "canSwapItem=\"1\"");
  view.SetSel(1, true);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(1), ui::MK_LBUTTON);
  Advance(150);
  ui::Rect r3 = view.GetItemRect(3);
  // The drop is 3 pixels above row 3's bottom, in its lower half, so the target is the row after
  // it, 4.
  Point lower{40, r3.bottom - 3};
  host_->InjectMouse(ui::WM_MOUSEMOVE, lower, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, lower);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(1), ui::MK_LBUTTON);
  Advance(150);
  // The drop is 3 pixels below row 3's top, in its upper half, so the target is row 3 itself.
  Point upper{40, r3.top + 3};
  host_->InjectMouse(ui::WM_MOUSEMOVE, upper, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, upper);
  // Targets are recorded in order, each being the row the selection is to go before.
  EXPECT_EQ(adapter_->movedTo, (std::vector<int>{4, 3}));
}

TEST_F(ListView, HeaderClickSortsAndMarksTheColumn) {
  auto& view = Make(30);
  auto* header = view.GetHeader();
  ui::Rect size = header->GetItemRect(1);
  // Clicks the centre of the "Size" header item, column 1.
  Click({(size.left + size.right) / 2, (size.top + size.bottom) / 2});
  EXPECT_EQ(adapter_->sortedColumn, 1);
  // Column 1 gets sort flag 2, the others keep 0, and the adapter is asked to sort by column 1.
  EXPECT_EQ(header->GetItem(1).sortFlag, 2);
  EXPECT_EQ(header->GetItem(0).sortFlag, 0);
  EXPECT_EQ(CellText(0, 0), L"r29c0");  // rows refilled in the new order
}

TEST_F(ListView, ResizingAndSwappingColumnsMovesTheCells) {
  auto& view = Make(10);
  auto* header = view.GetHeader();
  // Reads the cell rectangles of row 0 to see where the header's columns place the cells.
  auto cellRect = [&](int column) { return view.GetItemPanel(0)->FindChildByName(L"c" + std::to_wstring(column))->GetWindowRect(); };
  // The first column is 100 wide, so the second cell starts at 100.
  EXPECT_EQ(cellRect(1).left, 100);
  ui::Rect first = header->GetItemRect(0);
  // Pressing on the first column's right edge starts a width drag.
  Point edge{first.right, (first.top + first.bottom) / 2};
  host_->InjectMouse(ui::WM_MOUSEMOVE, edge);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, edge, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_MOUSEMOVE, {edge.x + 40, edge.y}, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, {edge.x + 40, edge.y});
  // Dragging 40 pixels right makes the column 100 + 40 = 140, and the cells follow.
  EXPECT_EQ(header->GetItemWidth(0), 140);
  EXPECT_EQ(cellRect(0).Width(), 140);
  EXPECT_EQ(cellRect(1).left, 140);
  // Drag "Date" onto "Name": the date cells go first.
  ui::Rect date = header->GetItemRect(3);
  // Drags from the "Date" column's centre to x 20, inside the "Name" column.
  Point from{(date.left + date.right) / 2, 10}, to{20, 10};
  host_->InjectMouse(ui::WM_MOUSEMOVE, from);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, from, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_MOUSEMOVE, to, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, to);
  // Header slot 0 now holds original column 3. The date cells start at 0, and the name cells
  // follow at 80, the date column's width.
  EXPECT_EQ(header->GetItem(0).originalIndex, 3);
  EXPECT_EQ(cellRect(3).left, 0);
  EXPECT_EQ(cellRect(0).left, 80);
}

TEST_F(ListView, WheelAndThumbScroll) {
  auto& view = Make(1000);
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(2));
  // One notch down scrolls three rows of 20, which is 60 pixels.
  host_->InjectMouse(ui::WM_MOUSEWHEEL, RowPoint(2), 0, -120);
  EXPECT_EQ(view.GetScrollPos(true), 60);  // three rows
  const auto& bar = view.GetScrollBar(true);
  ui::Rect thumb = bar.ThumbRect();
  // Grabs the thumb 2 pixels below its top, so the grab stays on the thumb.
  Point grab{(thumb.left + thumb.right) / 2, thumb.top + 2};
  host_->InjectMouse(ui::WM_MOUSEMOVE, grab);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, grab, ui::MK_LBUTTON);
  // Dragging far past the bar's end pins the position at its maximum, which brings row 999 into
  // view.
  host_->InjectMouse(ui::WM_MOUSEMOVE, {grab.x, bar.rect.bottom + 50}, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, {grab.x, bar.rect.bottom + 50});
  EXPECT_EQ(view.GetScrollPos(true), bar.MaxPos());
  EXPECT_EQ(view.GetLastVisibleRow(), 999);
}

TEST_F(ListView, ColumnsWiderThanAFewRowsScrollSideways) {
  auto& view = Make(3);
  ui::Rect first = view.GetHeader()->GetItemRect(0);
  Point edge{first.right, (first.top + first.bottom) / 2};
  host_->InjectMouse(ui::WM_MOUSEMOVE, edge);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, edge, ui::MK_LBUTTON);
  // Widening the first column by 200 gives 300 + 80 * 3 = 540 in all.
  host_->InjectMouse(ui::WM_MOUSEMOVE, {edge.x + 200, edge.y}, ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, {edge.x + 200, edge.y});
  ASSERT_EQ(view.GetHeader()->GetTotalWidth(), 540);  // in a list 400 wide

  // The bar has room below the rows and is drawn there.
  const auto& bar = view.GetScrollBar(false);
  ASSERT_TRUE(bar.shown);
  EXPECT_EQ(bar.rect.Height(), 10);
  // The horizontal bar takes the 10 pixels under the rows, and the rows area ends where the bar
  // begins.
  EXPECT_EQ(view.GetRowsArea().bottom, bar.rect.top);
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  const ui::OffscreenSurface* shot = native->Snapshot();
  ASSERT_NE(shot, nullptr);
  const ui::Rect thumb = bar.ThumbRect();
  ASSERT_FALSE(thumb.IsEmpty());
  // The thumb's centre is not white, so the bar was painted.
  EXPECT_NE(shot->Pixel((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), (ui::Color{255, 255, 255, 255}));

  // Scrolled to its end, the last column lies inside the list.
  view.SetScrollPos(false, bar.MaxPos());
  // The cells and the header shift together, so the last column's right edge meets the rows area's
  // right edge.
  const ui::Rect last = view.GetItemPanel(2)->FindChildByName(L"c3")->GetWindowRect();
  EXPECT_EQ(last.right, view.GetRowsArea().right);
  EXPECT_EQ(view.GetHeader()->GetItemRect(3).right, view.GetRowsArea().right);
}

TEST_F(ListView, HiddenVerticalBarStillScrollsByWheel) {
  // With vscrollshow 0 the bar is hidden and the rows area takes the full 400 pixels.
  auto& view = Make(1000, "vscrollshow=\"0\"");
  EXPECT_FALSE(view.GetScrollBar(true).shown);
  EXPECT_EQ(view.GetRowsArea().right, 400);
  host_->InjectMouse(ui::WM_MOUSEWHEEL, RowPoint(2), 0, -120);
  // The wheel still scrolls 60 pixels with the bar hidden.
  EXPECT_EQ(view.GetScrollPos(true), 60);
}

TEST_F(ListView, RowsOfVariableHeightAreMeasured) {
  // With defHeight instead of itemHeight, the adapter supplies each row's height.
  auto& view = Make(30, "canSwapItem=\"0\"", "defHeight=\"20px\"");
  // Heights 20, 30, 40 repeating.
  EXPECT_EQ(view.GetItemRect(1).Height(), 30);
  // Rows 0 to 2 take 20 + 30 + 40 = 90 pixels.
  EXPECT_EQ(view.GetItemRect(3).top - view.GetItemRect(0).top, 90);
  // A point 35 pixels into the 40-pixel row 2 is still row 2.
  EXPECT_EQ(view.HitTestRow({10, view.GetItemRect(2).top + 35}), 2);
}

TEST_F(ListView, DataChangesRebuildAndDropAStaleSelection) {
  auto& view = Make(10);
  view.SetSel(8);
  // Cutting the adapter to 5 rows and announcing the change makes row 8 stale, so the selection is
  // cleared. Five rows of 20, 100 pixels, fit in 270, so no bar is needed.
  adapter_->order.resize(5);
  adapter_->Changed();
  EXPECT_EQ(view.GetSel(), -1);
  EXPECT_EQ(view.GetVisiblePanelCount(), 5);
  EXPECT_FALSE(view.GetScrollBar(true).shown);
}

TEST_F(ListView, NoTemplateNoAdapter) {
  // With no template in the layout, SetAdapter is refused and no panels are made.
  Host("<mclistviewex name=\"lv\" pos=\"0,0,-0,-0\"><header2/></mclistviewex>");
  auto* view = host_->FindChildByName2<SMCListViewEx>(L"lv");
  EXPECT_FALSE(view->SetAdapter(std::make_shared<test::TestAdapter>(3)));
  EXPECT_EQ(view->GetPanelCount(), 0);
}

}  // namespace

namespace {

TEST_F(ListView, PaintsSelectedRowsBandAndScrollBar) {
  // The band colour is half-transparent red, with dropBkAlpha 255.
  auto& view = Make(100, "canSwapItem=\"0\" colorDropBk=\"#FF000080\" dropBkAlpha=\"255\"");
  view.SetSel(2, true);
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  const ui::OffscreenSurface* shot = native->Snapshot();
  ASSERT_NE(shot, nullptr);
  ui::Rect r2 = view.GetItemRect(2);
  // Selected row 2 is painted the template's colorSelected, 3 pixels in from the right where no
  // text lies.
  EXPECT_EQ(shot->Pixel(r2.right - 3, r2.top + 2), (ui::Color{0x33, 0x66, 0xFF, 255}));
  ui::Rect r1 = view.GetItemRect(1);
  // Unselected row 1 stays white.
  EXPECT_EQ(shot->Pixel(r1.right - 3, r1.top + 2), (ui::Color{255, 255, 255, 255}));
  ui::Rect thumb = view.GetScrollBar(true).ThumbRect();
  EXPECT_NE(shot->Pixel((thumb.left + thumb.right) / 2, thumb.top + 5), (ui::Color{255, 255, 255, 255}));
  // A rubber band in progress is filled with its colour.
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(5), ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(8), ui::MK_LBUTTON);
  shot = native->Snapshot();
  // Row 7 lies between rows 5 and 8, inside the band, and the band has also selected it.
  ui::Point inside{RowPoint(7).x, RowPoint(7).y};
  ui::Color c = shot->Pixel(inside.x, inside.y);
  // Half-transparent red over the selected rows' #3366FF.
  EXPECT_NEAR(c.r, (255 + 0x33) / 2, 3);
  // Blue is half of the selected colour's 0xFF, with none added from the red band.
  EXPECT_NEAR(c.b, 0xFF / 2, 3);
  // The release ends the band, so no gesture is left open.
  host_->InjectMouse(ui::WM_LBUTTONUP, RowPoint(8));
}

TEST_F(ListView, RowsFollowTheWindowScale) {
  // Rows given in dp follow the window scale: 20 at 100 and 30 at 150.
  auto& view = Make(50, "canSwapItem=\"0\"", "itemHeight=\"20dp\"");
  EXPECT_EQ(view.GetItemRect(1).Height(), 20);
  host_->SetScale(150);
  EXPECT_EQ(view.GetItemRect(1).Height(), 30);
  EXPECT_EQ(view.GetItemRect(1).top - view.GetItemRect(0).top, 30);
  // Header columns scale too, from 100 to 150, and the cells move with them.
  EXPECT_EQ(view.GetHeader()->GetItemWidth(0), 150);
  EXPECT_EQ(view.GetItemPanel(0)->FindChildByName(L"c1")->GetWindowRect().left, 150);
}

TEST_F(ListView, FocusLossEndsTheRubberBand) {
  auto& view = Make(20);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(1), ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(3), ui::MK_LBUTTON);
  ASSERT_TRUE(view.IsBoxSelecting());
  // Clearing the focus element ends the band, and the rows crossed so far stay selected.
  host_->SetFocusElement(nullptr);
  EXPECT_FALSE(view.IsBoxSelecting());
  EXPECT_EQ(adapter_->GetSelection(), (std::vector<int>{1, 2, 3}));
}

// Rows replaced under a press (a double click that opened another folder):
// the press chooses nothing among the new rows.
TEST_F(ListView, AnEndedGestureChoosesNoMoreRows) {
  auto& view = Make(20);
  host_->InjectMouse(ui::WM_LBUTTONDOWN, RowPoint(1), ui::MK_LBUTTON);
  ASSERT_TRUE(view.IsBoxSelecting());
  // The gesture is ended and the selection cleared while the button is still down, so the later
  // move and release select nothing.
  view.EndPointerGesture();
  view.SetSel(-1);
  EXPECT_FALSE(view.IsBoxSelecting());
  host_->InjectMouse(ui::WM_MOUSEMOVE, RowPoint(4), ui::MK_LBUTTON);
  host_->InjectMouse(ui::WM_LBUTTONUP, RowPoint(4));
  EXPECT_TRUE(adapter_->GetSelection().empty());
}

}  // namespace
}  // namespace tw::ui
