// Mouse, wheel, keys and focus of the list view.
#include <algorithm>

#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"

namespace tw::ui {

using ui::Point;
using ui::Rect;

namespace {
constexpr UINT_PTR kAutoScrollTimer = 110;
constexpr UINT kAutoScrollMs = 10;
constexpr std::int64_t kDragDelayMs = 100;
constexpr UINT kMButtonDown = 0x0207;
constexpr UINT kPrior = 0x21;
constexpr UINT kNext = 0x22;

// The low 16 bits hold x and the high 16 bits hold y. Casting each to a signed 16-bit value keeps
// positions left of or above the host negative, so a low word of 0xFFFF gives x = -1.
Point PointOf(LPARAM lp) {
  return {static_cast<std::int16_t>(lp & 0xFFFF), static_cast<std::int16_t>((lp >> 16) & 0xFFFF)};
}
}  // namespace

bool SMCListViewEx::InRows(Point pt) const {
  if (!rowsArea_.Contains(pt) || !IsVisible(true) || IsDisabled(true)) return false;
  ui::SHostWnd* host = GetHost();
  ui::SWindow* hit = host && host->GetRoot() ? host->GetRoot()->HitTest(pt) : nullptr;
  // Something laid over the list takes its own input.
  for (ui::SWindow* w = hit; w; w = w->GetParent()) {
    // Walks up from the element under the point. Reaching rows_ or the view gives the rows the
    // press; rows_ is itself a child of the view, so it is tested before the direct-child check
    // that rejects the header and the view's other children.
    if (w == rows_ || w == this) return true;
    if (w->GetParent() == this) return false;  // the header or another child
  }
  return false;
}

// Sees the host's messages before any element does. Presses and releases always return false, so
// buttons and checks inside rows still get them; only RowsMouseMove can consume a message.
bool SMCListViewEx::PreTranslateMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!adapter_) return false;
  Point pt = PointOf(lParam);
  auto keys = static_cast<unsigned>(wParam);
  switch (msg) {
    case ui::WM_LBUTTONDOWN:
      if (!InRows(pt)) return false;
      SetFocus();
      RowsButtonDown(pt, keys);
      return false;
    case ui::WM_LBUTTONDBLCLK: {
      if (!InRows(pt)) return false;
      SetFocus();
      // The double click is handled as a press first, so the row is chosen before EventOfPanel is
      // raised.
      RowsButtonDown(pt, keys);
      const int row = HitTestRow(pt);
      if (row >= 0) FireRowDoubleClick(row);
      return false;
    }
    case ui::WM_RBUTTONDOWN:
    case kMButtonDown:
      // A right or middle press on empty space in the rows area clears the selection; on a row it
      // changes nothing.
      if (InRows(pt) && HitTestRow(pt) < 0) SetSel(-1, true);
      return false;
    case ui::WM_MOUSEMOVE:
      return RowsMouseMove(pt, keys);
    case ui::WM_LBUTTONUP:
      RowsButtonUp(pt, keys);
      return false;
    case ui::WM_MOUSELEAVE:
      UpdateHover(-1);
      return false;
    default:
      return false;
  }
}

void SMCListViewEx::UpdateHover(int row) {
  if (row == hoverRow_) return;
  // GetItemPanel gives null for -1 and for rows scrolled out of view, so such a row just loses its
  // record without a state change.
  if (SItemPanel* old = GetItemPanel(hoverRow_)) old->ModifyState(0, ui::kStateHover);
  hoverRow_ = row;
  if (SItemPanel* now = GetItemPanel(row)) now->ModifyState(ui::kStateHover, 0);
}

void SMCListViewEx::FireRowDoubleClick(int row) {
  SItemPanel* panel = GetItemPanel(row);
  if (!panel) return;
  ui::EventItemPanelDbClick inner;
  inner.sender = panel;
  inner.senderId = panel->GetID();
  inner.senderName = panel->GetName();
  ui::EventOfPanel evt;
  evt.inner = &inner;
  evt.panel = panel;
  FireEvent(evt);
}

void SMCListViewEx::ClickRow(int row) {
  if (SItemPanel* panel = GetItemPanel(row)) panel->FireClick();
}

void SMCListViewEx::RowsButtonDown(Point pt, unsigned keys) {
  int row = HitTestRow(pt);
  bool shift = (keys & ui::MK_SHIFT) != 0;
  bool ctrl = (keys & ui::MK_CONTROL) != 0;
  // Shift alone extends a range to the row; Ctrl, with or without Shift, toggles one row. Both
  // ignore presses on empty space and start neither a band nor a drag.
  if (shift && !ctrl) {
    if (row < 0) return;
    pressTime_ = NowMs();
    adapter_->SelectRangeTo(row);
    adapter_->EndBoxSelect();
    // A range can change many rows, so every visible panel is refilled; a toggle changes only the
    // checked state of one panel.
    RebuildVisibleRows();
    Invalidate();
    return;
  }
  if (ctrl) {
    if (row < 0) return;
    pressTime_ = NowMs();
    adapter_->ToggleSelect(row);
    if (SItemPanel* p = GetItemPanel(row)) {
      bool sel = adapter_->IsSelected(row);
      p->ModifyState(sel ? ui::kStateChecked : 0u, sel ? 0u : unsigned{ui::kStateChecked});
    }
    adapter_->EndBoxSelect();
    return;
  }
  if (row < 0) {
    SetSel(-1, true);
    StartBand(pt, -1);
    return;
  }
  // A plain press on a selected row keeps the selection so it can be dragged. Any other press
  // clears the selection and starts a band anchored at that row.
  if (adapter_->IsSelected(row) && canSwapItem_) {
    dragPrepared_ = true;
    dragArmed_ = dragMoved_ = false;
    pressTime_ = NowMs();
  } else {
    SetSel(-1, true);
    StartBand(pt, row);
  }
  // The press reaches the row: its click selects it.
  ClickRow(row);
}

void SMCListViewEx::StartBand(Point pt, int row) {
  band_ = true;
  bandStart_ = bandNow_ = pt;
  adapter_->BeginBoxSelect(row);
}

bool SMCListViewEx::RowsMouseMove(Point pt, unsigned keys) {
  bool left = (keys & ui::MK_LBUTTON) != 0;
  // The drag arms on the first move later than kDragDelayMs after the press. With the press at
  // 1000 ms, a move at 1100 ms does not arm it and one at 1101 ms does.
  if (left && dragPrepared_ && canSwapItem_ && NowMs() - pressTime_ > kDragDelayMs) dragArmed_ = true;
  if (left && band_) {
    autoLeft_ = autoRight_ = autoUp_ = autoDown_ = false;
    bandNow_ = pt;
    int row = HitTestRow(pt);
    // Beyond the columns no row is hit, so the row is looked up at the band start's x; the band
    // then follows the pointer's height alone.
    if (row < 0) row = HitTestRow({bandStart_.x, pt.y});
    if (row >= 0) adapter_->ExtendBoxSelect(row);
    // Sides the pointer has left mark where to scroll. The timer is started only once, and a
    // failed start is retried on the next move.
    autoLeft_ = pt.x < rowsArea_.left;
    autoRight_ = pt.x >= rowsArea_.right;
    autoUp_ = pt.y < rowsArea_.top;
    autoDown_ = pt.y >= rowsArea_.bottom;
    if (!timerRunning_) timerRunning_ = SetTimer(kAutoScrollTimer, kAutoScrollMs);
    RebuildVisibleRows();
    Invalidate();
    return true;
  }
  if (left && dragArmed_) {
    dragMoved_ = true;
    int row = HitTestRow(pt);
    if (row >= 0) {
      Rect r = GetItemRect(row);
      // The drop goes above the row when the pointer is in its upper half. A row with top 100 and
      // height 30 gives above for y up to 114 and below from 115.
      dropAbove_ = pt.y < r.top + r.Height() / 2;
      UpdateHover(row);
      // Hovering a row that touches the top or bottom edge scrolls one line, so the drag can reach
      // rows out of view.
      if (r.top <= rowsArea_.top) SetScrollPos(true, vbar_.pos - LineHeight());
      else if (r.bottom >= rowsArea_.bottom) SetScrollPos(true, vbar_.pos + LineHeight());
    }
    Invalidate();
    return true;
  }
  UpdateHover(InRows(pt) ? HitTestRow(pt) : -1);
  return false;
}

void SMCListViewEx::RowsButtonUp(Point pt, unsigned keys) {
  if (!(keys & (ui::MK_SHIFT | ui::MK_CONTROL))) pressTime_ = 0;
  if (dragArmed_) {
    int row = HitTestRow(pt);
    if (!dragMoved_ && row >= 0) ClickRow(row);
    if (row >= 0) {
      Rect r = GetItemRect(row);
      // The insert index is the row for its upper half and row + 1 for its lower half, matching
      // the dropAbove_ shown while moving.
      adapter_->MoveSelectionTo(pt.y < r.top + r.Height() / 2 ? row : row + 1);
    }
    dragArmed_ = false;
    Invalidate();
  }
  dragPrepared_ = false;
  if (band_) EndBand();
}

void SMCListViewEx::EndPointerGesture() {
  dragArmed_ = dragPrepared_ = dragMoved_ = false;
  if (band_) EndBand();
}

void SMCListViewEx::EndBand() {
  band_ = false;
  // Kills the timer only if it was started, and clears every side so a later band does not scroll
  // on its own.
  if (timerRunning_) KillTimer(kAutoScrollTimer);
  timerRunning_ = false;
  autoLeft_ = autoRight_ = autoUp_ = autoDown_ = false;
  if (adapter_) adapter_->EndBoxSelect();
  Invalidate();
}

void SMCListViewEx::ExtendBandAfterScroll(int scrolled) {
  if (!adapter_ || visible_.empty()) return;
  // Rows moved up by the scrolled pixels, so the anchor moves with them: after scrolling 30 down,
  // a start at y 200 becomes 170 and stays on its row.
  bandStart_.y -= scrolled;
  int row = HitTestRow({bandStart_.x, bandNow_.y});
  // With no row under the pointer, the band reaches the first visible row when the pointer is
  // above the area and the last one otherwise. The exception is when nothing scrolled and the
  // adapter reports no selection.
  if (row < 0) {
    if (bandNow_.y < rowsArea_.top) {
      row = GetFirstVisibleRow();
    } else {
      std::vector<int> sel = adapter_->GetSelection();
      if (scrolled == 0 && (sel.empty() || sel.front() == -1)) return;
      row = GetLastVisibleRow();
    }
  }
  adapter_->ExtendBoxSelect(row);
  RebuildVisibleRows();
}

void SMCListViewEx::OnTimer(UINT_PTR id) {
  if (id != kAutoScrollTimer) return;
  // A tick after the band has ended stops the timer itself.
  if (!band_) {
    KillTimer(kAutoScrollTimer);
    timerRunning_ = false;
    return;
  }
  if (autoDown_) SetScrollPos(true, vbar_.pos + LineHeight());
  if (autoUp_) SetScrollPos(true, vbar_.pos - LineHeight());
}

void SMCListViewEx::OnKillFocus() {
  // Losing focus ends any drag and band, so a release elsewhere leaves no mode on.
  dragArmed_ = dragPrepared_ = false;
  if (band_) EndBand();
}

// Scroll bars: the thumb drags, the track pages.
void SMCListViewEx::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  for (ListScrollBar* bar : {&vbar_, &hbar_}) {
    if (!bar->shown || !bar->rect.Contains(pt)) continue;
    Rect thumb = bar->ThumbRect();
    if (thumb.Contains(pt)) {
      thumbDrag_ = bar->vertical ? 1 : 2;
      // The grab offset keeps the same point of the thumb under the pointer. Grabbing 5 px below
      // the thumb top, a pointer at y 205 asks for a thumb start of 200.
      thumbGrab_ = bar->vertical ? pt.y - thumb.top : pt.x - thumb.left;
      return;
    }
    bool before = bar->vertical ? pt.y < thumb.top : pt.x < thumb.left;
    SetScrollPos(bar->vertical, bar->pos + (before ? -bar->page : bar->page));
    return;
  }
}

void SMCListViewEx::OnMouseMove(Point pt, unsigned keys) {
  if (!thumbDrag_ || !(keys & ui::MK_LBUTTON)) return;
  ListScrollBar& bar = thumbDrag_ == 1 ? vbar_ : hbar_;
  SetScrollPos(bar.vertical, bar.PosForThumbStart((bar.vertical ? pt.y : pt.x) - thumbGrab_));
}

void SMCListViewEx::OnLButtonUp(Point pt, unsigned keys) {
  thumbDrag_ = 0;
  SWindow::OnLButtonUp(pt, keys);
}

bool SMCListViewEx::OnMouseWheel(Point, int delta) {
  int before = vbar_.pos;
  // One notch of 120 scrolls three lines, upward for a positive delta. The division truncates
  // first, so a delta of 60 scrolls nothing; the wheel counts as handled only when the position
  // moved.
  SetScrollPos(true, vbar_.pos - delta / 120 * 3 * LineHeight());
  return before != vbar_.pos;
}

bool SMCListViewEx::OnKeyDown(UINT key, unsigned) {
  if (!adapter_ || !locator_) return false;
  int count = locator_->GetCount();
  if (count == 0) return false;
  // next stays -1 for Down on the last row, or for Up on the first row or with no selection; the
  // key is still consumed. Down with no selection picks row 0.
  int next = -1;
  switch (key) {
    case ui::VK_DOWN:
      if (selected_ < count - 1) next = selected_ + 1;
      break;
    case ui::VK_UP:
      if (selected_ > 0) next = selected_ - 1;
      break;
    case kPrior:
      SetScrollPos(true, vbar_.pos - vbar_.page);
      // Page keys, Home and End scroll first and then take the edge row of what is now visible.
      next = GetFirstVisibleRow();
      break;
    case kNext:
      SetScrollPos(true, vbar_.pos + vbar_.page);
      next = GetLastVisibleRow();
      break;
    case ui::VK_HOME:
      SetScrollPos(true, 0);
      next = GetFirstVisibleRow();
      break;
    case ui::VK_END:
      SetScrollPos(true, vbar_.MaxPos());
      next = GetLastVisibleRow();
      break;
    default:
      return false;
  }
  if (next >= 0) {
    EnsureVisible(next);
    // With notify, the changing event can cancel the new selection.
    SetSel(next, true);
  }
  return true;
}

}  // namespace tw::ui
