/*
 * Implements a multi-column list view that shows an adapter's rows through pooled SItemPanel
 * elements under a header control. SetAdapter succeeds only after InitChildNode has stored the row
 * template and OnInitFinished has created the locator plus the rows and overlay children.
 * LayoutChildren leads to Relayout, which sizes the scroll bars, places the header and rows area,
 * then rebuilds the visible rows. The Observer calls back into OnDataSetChanged, or defers the
 * rebuild to OnPaint. Selection lives in the adapter, and selected_ tracks the single row set
 * through SetSel.
 */
#include "app/ui/controls/listview/SMCListViewEx.h"

#include "app/ui/controls/AttrValues.h"

#include <glib.h>

#include <algorithm>

#include "app/ui/controls/listview/SItemPanel.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

using ui::AttrResult;
using ui::IEquals;
using ui::Rect;

class SMCListViewEx::Observer : public IDataSetObserver {
 public:
  explicit Observer(SMCListViewEx& view) : view_(view) {}
  void OnChanged() override { view_.OnDataSetChanged(); }
  void OnInvalidated() override { view_.OnDataSetInvalidated(); }
  // The row number is not used: one changed row recounts and rebuilds every visible row.
  void OnItemChanged(int) override { view_.OnDataSetChanged(); }

 private:
  SMCListViewEx& view_;
};

namespace {
// Holds the row panels; the view places them itself.
class RowsHolder : public ui::SWindow {
 public:
  RowsHolder() { SetAttribute(L"msgTransparent", L"1"); }

 protected:
  // Empty so that a layout pass leaves the panels where RebuildVisibleRows put them.
  void LayoutChildren(const Rect&) override {}
};
}  // namespace

// Drawn over the rows: dividers, the rubber band and the drop line.
class SMCListViewEx::Overlay : public ui::SWindow {
 public:
  explicit Overlay(SMCListViewEx& view) : view_(view) { SetAttribute(L"msgTransparent", L"1"); }

 protected:
  void OnPaint(ui::Canvas& canvas) override { view_.PaintOverlay(canvas); }
  void LayoutChildren(const Rect&) override {}

 private:
  SMCListViewEx& view_;
};

// The observer is owned here and handed to the adapter as a raw pointer, so the destructor
// unregisters it.
SMCListViewEx::SMCListViewEx() : observer_(std::make_unique<Observer>(*this)) {
  SetAttribute(L"focusable", L"1");
}

SMCListViewEx::~SMCListViewEx() {
  if (adapter_) adapter_->UnregisterObserver(observer_.get());
  // The filter is removed only while the control still sits in the host it was added to.
  if (filterHost_ && GetHost() == filterHost_) filterHost_->RemoveMessageFilter(this);
}

ui::SHeaderCtrl* SMCListViewEx::GetHeader() const {
  // The header is looked up by handle on each call, so a destroyed header yields nullptr, which
  // each caller checks.
  return dynamic_cast<ui::SHeaderCtrl*>(ui::SWindow::FromHandle(headerHandle_));
}

AttrResult SMCListViewEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto dim = [&](ui::Dim& out) { return TakeDim(value, out); };
  auto integer = [&](int& out) { return TakeInt(value, out); };
  auto color = [&](ui::Color& out) { return TakeColor(value, out); };
  if (IEquals(name, L"headerHeight")) return dim(headerHeight_);
  if (IEquals(name, L"hotTrack")) return integer(hotTrack_);
  if (IEquals(name, L"dividerSkin")) return TakeText(value, dividerSkin_);
  if (IEquals(name, L"dividerSize")) return dim(dividerSize_);
  if (IEquals(name, L"wantTab")) return integer(wantTab_);
  if (IEquals(name, L"canSwapItem")) return integer(canSwapItem_);
  if (IEquals(name, L"colorSwapLine")) return color(colorSwapLine_);
  if (IEquals(name, L"colorDropBk")) return color(colorDropBk_);
  if (IEquals(name, L"dropBkAlpha")) return integer(dropBkAlpha_);
  if (IEquals(name, L"hscrollshow")) {
    hscrollShow_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"vscrollshow")) {
    vscrollShow_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"droplineheight")) return integer(dropLineHeight_);
  // The panel's own scroll-bar attributes.
  if (IEquals(name, L"sbWidth")) return dim(sbWidth_);
  if (IEquals(name, L"sbSkin")) return TakeText(value, sbSkin_);
  return SWindow::OnAttribute(name, value);
}

bool SMCListViewEx::InitChildNode(const ui::LayoutNode& node) {
  // Only a "template" child is taken; its itemHeight and defHeight are read here, and a value that
  // fails to parse keeps the previous one.
  if (!IEquals(node.tag, L"template")) return false;
  template_ = node;
  hasTemplate_ = true;
  if (const std::wstring* h = node.Attr(L"itemHeight")) {
    if (auto d = ui::ParseDim(*h)) itemHeight_ = *d;
  }
  if (const std::wstring* h = node.Attr(L"defHeight")) {
    if (auto d = ui::ParseDim(*h)) defHeight_ = *d;
  }
  return true;
}

void SMCListViewEx::OnInitFinished() {
  // A positive itemHeight fixes every row; otherwise rows are measured, starting at defHeight.
  bool fixed = itemHeight_.value > 0;
  locator_ = std::make_unique<ItemLocator>(fixed, fixed ? itemHeight_ : defHeight_, dividerSize_);
  locator_->SetScale(GetScale());
  ui::SWindow* header = nullptr;
  for (const auto& c : Children()) {
    if (c->IsClass(L"header")) {
      header = c.get();
      break;
    }
  }
  // Without a header the rows holder and overlay are never created, so Relayout returns at once
  // from then on.
  if (!header) {
    if (App()) App()->ReportError({L"", 0, L"mclistviewex \"" + GetName() + L"\" has no header child"});
    return;
  }
  headerHandle_ = header->GetHandle();
  header->SubscribeEvent(ui::kEvtHeaderClick, [this](ui::EventArgs& e) {
    OnHeaderClick(static_cast<ui::EventHeaderClick&>(e).item);
    return true;
  });
  header->SubscribeEvent(ui::kEvtHeaderItemChanging, [this](ui::EventArgs&) {
    OnColumnsChanged();
    return false;
  });
  header->SubscribeEvent(ui::kEvtHeaderItemSwap, [this](ui::EventArgs&) {
    OnColumnsChanged();
    return false;
  });
  // Rows under the header: panels, then what is drawn over them.
  rows_ = InsertChild(std::make_unique<RowsHolder>(), header);
  overlay_ = InsertChild(std::make_unique<Overlay>(*this), header);
  HookHost();
}

void SMCListViewEx::HookHost() {
  ui::SHostWnd* host = GetHost();
  if (host == filterHost_) return;
  // The old host is told to drop the filter only when its window still resolves to that same host
  // object.
  if (filterHost_ && ui::SHostWnd::FromHwnd(filterHost_->GetHwnd()) == filterHost_) {
    filterHost_->RemoveMessageFilter(this);
  }
  filterHost_ = host;
  if (host) host->AddMessageFilter(this);
}

bool SMCListViewEx::SetAdapter(McAdapterPtr adapter) {
  if (!hasTemplate_ || !locator_) return false;
  if (adapter_) adapter_->UnregisterObserver(observer_.get());
  // Panels are dropped before the switch because their pools are indexed by the old adapter's view
  // types.
  DropPanels();
  adapter_ = std::move(adapter);
  selected_ = -1;
  if (adapter_) {
    adapter_->InitByTemplate(template_);
    adapter_->RegisterObserver(observer_.get());
    // One pool per view type, and at least one, so type 0 always has a pool.
    pools_.assign(std::max(1, adapter_->GetViewTypeCount()), {});
  }
  // This also runs for a null adapter, which leaves an empty list.
  OnDataSetChanged();
  return true;
}

void SMCListViewEx::DropPanels() {
  visible_.clear();
  pools_.clear();
  hoverRow_ = -1;
  if (rows_) rows_->DestroyAllChildren();
}

int SMCListViewEx::GetPanelCount() const { return rows_ ? static_cast<int>(rows_->GetChildrenCount()) : 0; }

void SMCListViewEx::OnDataSetChanged() {
  if (!locator_) return;
  int count = adapter_ ? adapter_->GetCount() : 0;
  locator_->SetCount(count);
  // A selection past the new end is cleared; a lower selected_ is kept as it is.
  if (selected_ >= count) selected_ = -1;
  Relayout();
}

void SMCListViewEx::OnDataSetInvalidated() {
  // This only flags the rows; OnPaint rebuilds them, so several invalidations before a paint cost
  // one rebuild.
  invalidated_ = true;
  Invalidate();
}

void SMCListViewEx::OnScaleChanged(int scale) {
  SWindow::OnScaleChanged(scale);
  if (locator_) locator_->SetScale(scale);
}

void SMCListViewEx::LayoutChildren(const Rect& area) {
  client_ = area;
  HookHost();
  Relayout();
}

int SMCListViewEx::ScrollBarWidth() const { return std::max(0, sbWidth_.ToPixels(GetScale())); }

int SMCListViewEx::LineHeight() const {
  int h = locator_ && locator_->GetCount() > 0 ? locator_->GetItemHeight(0) : 0;
  // Row 0's height, or 20 dp when there are no rows or row 0 has no height.
  return h > 0 ? h : ui::Dim{20, ui::Unit::Dp}.ToPixels(GetScale());
}

std::int64_t SMCListViewEx::NowMs() const {
  ui::UiApp* app = App();
  if (app && app->WindowSystem().HasVirtualClock()) return app->WindowSystem().NowMs();
  return g_get_monotonic_time() / 1000;
}

void SMCListViewEx::Relayout() {
  if (!locator_ || !rows_) return;
  // Run twice because each bar takes room the other may then need. A vertical bar narrows the rows
  // so the columns may no longer fit, and the horizontal bar this adds shortens the rows in turn.
  UpdateScrollBars();
  PlaceHeader();
  UpdateScrollBars();
  PlaceHeader();
  RebuildVisibleRows();
  Invalidate();
}

void SMCListViewEx::UpdateScrollBars() {
  ui::SHeaderCtrl* header = GetHeader();
  int headerH = std::max(0, headerHeight_.ToPixels(GetScale()));
  int W = header ? header->GetTotalWidth() : 0;
  int H = locator_->GetTotalHeight();
  int V = std::max(0, client_.Height() - headerH);
  int B = std::max(0, client_.Width());
  int S = ScrollBarWidth();
  bool vshown = false, hshown = false;
  int vmax = V - 1, vpage = V, hmax = B - 1;
  // Here the rows need no vertical scrolling. With S 10 and the horizontal bar enabled, V 300, H
  // 250, B 400 and W 500 still fit under a horizontal bar, which takes V to 290. With H 295 they
  // don't, and the else branch adds the vertical bar.
  if (V >= H && (V >= H + S || B >= W)) {
    if (hscrollShow_ && B < W) {
      // The rows fit above the bar (V >= H + S), so it takes its height from them.
      hshown = true;
      hmax = W - 1;
      V -= S;
      vpage = V;
    }
    // Nothing scrolls vertically, so the position returns to the top.
    vbar_.pos = 0;
  } else {
    // Without a vertical bar ("vscrollshow" off) the rows still scroll by
    // wheel and keys, so every row stays reachable.
    vshown = vscrollShow_;
    vmax = H - 1;
    vpage = V;
    if (vshown) B = std::max(0, B - S);
    if (hscrollShow_ && B < W) {
      hshown = true;
      hmax = W - 1;
      V = std::max(0, V - S);
      vpage = V;
    }
  }
  if (!hshown) {
    hbar_.pos = 0;
    hmax = B - 1;
  }
  vbar_.min = hbar_.min = 0;
  vbar_.max = vmax;
  vbar_.page = vpage;
  vbar_.shown = vshown;
  hbar_.max = hmax;
  hbar_.page = B;
  hbar_.shown = hshown;
  // Positions are clamped to the new ranges, so a shrinking list pulls the view back.
  hbar_.pos = hbar_.Clamp(hbar_.pos);
  vbar_.pos = vbar_.Clamp(vbar_.pos);
  rowsArea_ = {client_.left, client_.top + headerH, client_.left + B, client_.top + headerH + V};
  rowsArea_ = rowsArea_.Intersect(client_);
  // The bars take the strips to the right of and below the rows area.
  vbar_.rect = vshown ? Rect{rowsArea_.right, rowsArea_.top, client_.right, rowsArea_.bottom} : Rect{};
  hbar_.rect = hshown ? Rect{client_.left, rowsArea_.bottom, rowsArea_.right, client_.bottom} : Rect{};
}

void SMCListViewEx::PlaceHeader() {
  ui::SHeaderCtrl* header = GetHeader();
  int headerH = std::max(0, headerHeight_.ToPixels(GetScale()));
  if (header) {
    int right = vbar_.shown ? vbar_.rect.left : client_.right;
    // The header moves left by the horizontal position so the columns scroll with the rows. It
    // stops at the vertical bar and never gets a negative width.
    header->Move({client_.left - hbar_.pos, client_.top, std::max(right, client_.left - hbar_.pos), client_.top + headerH});
  }
  if (rows_) rows_->Move(rowsArea_);
  if (overlay_) overlay_->Move(rowsArea_);
}

Rect SMCListViewEx::GetItemRect(int row) const {
  if (!locator_ || row < 0 || row >= locator_->GetCount()) return {};
  ui::SHeaderCtrl* header = GetHeader();
  // Row positions are content coordinates: a row starting at 63, with scroll position 40 and
  // rows-area top 30, lands at 53.
  int top = locator_->Item2Position(row) - vbar_.pos + rowsArea_.top;
  int left = client_.left - hbar_.pos;
  int width = header ? header->GetTotalWidth() : rowsArea_.Width();
  return {left, top, left + width, top + locator_->GetItemHeight(row)};
}

int SMCListViewEx::HitTestRow(ui::Point pt) const {
  if (!locator_ || !rowsArea_.Contains(pt)) return -1;
  int row = locator_->Position2Item(pt.y - rowsArea_.top + vbar_.pos);
  if (row < 0) return -1;
  // Position2Item gives the row above for a point in a divider gap, and the rect check then
  // decides whether the point lies on the row itself.
  return GetItemRect(row).Contains(pt) ? row : -1;
}

SItemPanel* SMCListViewEx::GetItemPanel(int row) const {
  for (const auto& v : visible_) {
    if (v.row == row) return v.panel;
  }
  return nullptr;
}

int SMCListViewEx::GetFirstVisibleRow() const { return visible_.empty() ? -1 : visible_.front().row; }
int SMCListViewEx::GetLastVisibleRow() const { return visible_.empty() ? -1 : visible_.back().row; }

SItemPanel* SMCListViewEx::TakePanel(int viewType) {
  auto& pool = pools_[viewType];
  // Pools are used last-in first-out, and a pooled panel keeps the view type it was made for.
  if (!pool.empty()) {
    SItemPanel* p = pool.back();
    pool.pop_back();
    return p;
  }
  auto made = std::make_unique<SItemPanel>();
  if (App()) made->SetClassEntry(App()->Factory().Find(L"div"));
  // The rows holder owns the new panel; the pools and visible_ hold only raw pointers to it.
  auto* panel = static_cast<SItemPanel*>(rows_->InsertChild(std::move(made)));
  panel->SetViewType(viewType);
  panel->InitFromNode(template_);
  panel->SubscribeEvent(ui::kEvtItemPanelClick, [this, panel](ui::EventArgs&) {
    // A row of -1 marks a pooled panel, and clicking the row that is already selected fires no
    // selection change.
    if (panel->GetRow() >= 0 && panel->GetRow() != selected_) SetSel(panel->GetRow(), true);
    return false;
  });
  return panel;
}

void SMCListViewEx::PlaceColumns(SItemPanel* panel, const Rect& rect) {
  ui::SHeaderCtrl* header = GetHeader();
  if (!header || !adapter_) return;
  int x = rect.left;
  for (int i = 0; i < header->GetItemCount(); ++i) {
    int w = header->GetItemWidth(i);
    // Header items are walked in display order and mapped to adapter columns by original index. x
    // advances even when no cell is found, so later cells stay under their headers.
    std::wstring name = adapter_->GetColumnName(header->GetItem(i).originalIndex);
    if (ui::SWindow* cell = name.empty() ? nullptr : panel->FindChildByName(name)) {
      cell->Move({x, rect.top, x + w, rect.bottom});
    }
    x += w;
  }
}

void SMCListViewEx::RebuildVisibleRows() {
  invalidated_ = false;
  if (!adapter_ || !locator_ || pools_.empty()) {
    // Without an adapter the panels are only hidden.
    for (auto& v : visible_) v.panel->SetVisible(false);
    visible_.clear();
    return;
  }
  ui::SHeaderCtrl* header = GetHeader();
  int width = header ? header->GetTotalWidth() : rowsArea_.Width();
  int count = locator_->GetCount();
  int typeCount = static_cast<int>(pools_.size());
  // Measuring variable rows can change the total height, and with it the bars and row positions.
  // So the pass repeats until the total holds, at most four times.
  for (int pass = 0; pass < 4; ++pass) {
    int totalBefore = locator_->GetTotalHeight();
    std::vector<VisibleRow> old;
    // Panels shown last time are offered back for the same row and view type, so an unchanged row
    // keeps its panel.
    old.swap(visible_);
    int hoverRow = hoverRow_;
    int first = locator_->Position2Item(vbar_.pos);
    int top = first < 0 ? 0 : locator_->Item2Position(first) - vbar_.pos + rowsArea_.top;
    int left = client_.left - hbar_.pos;
    // The loop stops once a row starts below the page, so only rows at least partly visible get
    // panels.
    for (int row = first; row >= 0 && row < count && top < rowsArea_.top + vbar_.page; ++row) {
      unsigned state = (row == hoverRow ? kItemStateHover : 0u) | (adapter_->IsSelected(row) ? kItemStateSelected : 0u);
      int type = std::clamp(adapter_->GetItemViewType(row, state), 0, typeCount - 1);
      SItemPanel* panel = nullptr;
      for (auto& o : old) {
        if (o.row == row && o.panel && o.panel->GetViewType() == type) {
          panel = o.panel;
          o.panel = nullptr;
          break;
        }
      }
      if (!panel) panel = TakePanel(type);
      panel->SetRow(row);
      panel->SetVisible(true);
      unsigned want = (state & kItemStateHover ? ui::kStateHover : 0u) | (state & kItemStateSelected ? ui::kStateChecked : 0u);
      // Sets hover and checked to match the adapter and clears whichever is not wanted.
      panel->ModifyState(want, (ui::kStateHover | ui::kStateChecked) & ~want);
      adapter_->GetView(row, panel, template_);
      int height = locator_->GetItemHeight(row);
      if (!locator_->IsFixedHeight()) {
        // The row is measured at the header's total width, after GetView has filled the panel.
        height = adapter_->GetViewDesiredSize(row, panel, width).cy;
        locator_->SetItemHeight(row, height);
      }
      Rect rect{left, top, left + width, top + height};
      panel->Move(rect);
      PlaceColumns(panel, rect);
      visible_.push_back({panel, row});
      top += height + locator_->GetDividerSize();
    }
    // Panels not reused are cleared of state, hidden, marked row -1 and returned to their view
    // type's pool.
    for (auto& o : old) {
      if (!o.panel) continue;
      o.panel->ModifyState(0, ui::kStateHover | ui::kStateChecked);
      o.panel->SetVisible(false);
      o.panel->SetRow(-1);
      pools_[o.panel->GetViewType()].push_back(o.panel);
    }
    if (locator_->IsFixedHeight() || locator_->GetTotalHeight() == totalBefore) break;
    // Measured heights moved the rows: the bars and the rows again.
    UpdateScrollBars();
    PlaceHeader();
  }
}

void SMCListViewEx::OnColumnsChanged() {
  if (!locator_) return;
  UpdateScrollBars();
  PlaceHeader();
  // Only positions change, so the visible panels are moved and their cells placed again without
  // asking the adapter.
  for (const auto& v : visible_) {
    Rect r = GetItemRect(v.row);
    v.panel->Move(r);
    PlaceColumns(v.panel, r);
  }
  Invalidate();
}

void SMCListViewEx::OnHeaderClick(int item) {
  ui::SHeaderCtrl* header = GetHeader();
  if (!header || !adapter_ || item < 0 || item >= header->GetItemCount()) return;
  // Sort flags are indexed by original column: with display order 2, 0, 1 a click on display item
  // 0 asks OnSort about column 2. An original index outside the item count is skipped.
  std::vector<int> flags(header->GetItemCount(), 0);
  for (int i = 0; i < header->GetItemCount(); ++i) {
    int original = header->GetItem(i).originalIndex;
    if (original >= 0 && original < static_cast<int>(flags.size())) flags[original] = header->GetItem(i).sortFlag;
  }
  // When the adapter reports no change, neither the header nor the rows are updated.
  if (!adapter_->OnSort(header->GetItem(item).originalIndex, flags)) return;
  for (int i = 0; i < header->GetItemCount(); ++i) {
    int original = header->GetItem(i).originalIndex;
    if (original >= 0 && original < static_cast<int>(flags.size())) header->SetItemSort(i, flags[original]);
  }
  // The adapter has reordered its rows, so they are counted and laid out again.
  OnDataSetChanged();
}

void SMCListViewEx::SetScrollPos(bool vertical, int pos) {
  ListScrollBar& bar = vertical ? vbar_ : hbar_;
  int next = bar.Clamp(pos);
  int scrolled = next - bar.pos;
  if (scrolled == 0) {
    // Even without movement, an active band is updated with a scroll of 0.
    if (vertical && band_) ExtendBandAfterScroll(0);
    return;
  }
  bar.pos = next;
  PlaceHeader();
  RebuildVisibleRows();
  if (vertical && band_) ExtendBandAfterScroll(scrolled);
  Invalidate();
}

void SMCListViewEx::SetSel(int row, bool notify) {
  if (!adapter_ || row >= adapter_->GetCount()) return;
  int old = selected_;
  // Any negative row clears the selection; a row past the end is ignored.
  int now = row >= 0 ? row : -1;
  selected_ = now;
  // The adapter is updated before the event so listeners see the new selection; a cancel puts the
  // old one back and skips the rest.
  adapter_->SelectSingle(now);
  if (notify) {
    ui::EventLVSelChanging changing;
    changing.oldSel = old;
    changing.newSel = now;
    FireEvent(changing);
    if (changing.cancel) {
      selected_ = old;
      adapter_->SelectSingle(old);
      return;
    }
  }
  // Panels show the adapter's selection, which SelectSingle just rewrote.
  for (const auto& v : visible_) {
    bool sel = adapter_->IsSelected(v.row);
    v.panel->ModifyState(sel ? ui::kStateChecked : 0u, sel ? 0u : unsigned{ui::kStateChecked});
  }
  // EventLVSelChanged fires only for a real change, but the panels and the repaint are updated
  // either way.
  if (old != now && notify) {
    ui::EventLVSelChanged changed;
    changed.oldSel = old;
    changed.newSel = now;
    FireEvent(changed);
  }
  Invalidate();
}

void SMCListViewEx::EnsureVisible(int row) {
  if (!locator_ || row < 0 || row >= locator_->GetCount()) return;
  int first = GetFirstVisibleRow();
  int last = GetLastVisibleRow();
  // A row at or above the first visible row is scrolled to the top.
  if (first < 0 || row <= first) {
    SetScrollPos(true, locator_->Item2Position(row));
    return;
  }
  // The last visible row may be cut off, so it is scrolled into full view like the rows below it.
  if (row < last) return;
  // The last row goes to the maximum position. Any other row gets its end plus divider at the page
  // bottom: with 20-pixel rows, divider 1 and page 100, row 10 gives 231 - 100 = 131.
  if (row == locator_->GetCount() - 1) SetScrollPos(true, vbar_.MaxPos());
  else SetScrollPos(true, locator_->Item2Position(row + 1) - vbar_.page);
}

void SMCListViewEx::OnPaint(ui::Canvas& canvas) {
  // A rebuild deferred by OnDataSetInvalidated happens here, before anything is drawn.
  if (invalidated_) RebuildVisibleRows();
  DrawBackground(canvas);
  ui::SkinPtr sb = GetSkinByName(sbSkin_);
  vbar_.Draw(canvas, sb.get());
  hbar_.Draw(canvas, sb.get());
}

void SMCListViewEx::PaintOverlay(ui::Canvas& canvas) {
  Rect area = rowsArea_;
  // Each visible panel gets the divider skin in the gap below it.
  if (ui::SkinPtr divider = GetSkinByName(dividerSkin_); divider && locator_ && locator_->GetDividerSize() > 0) {
    for (const auto& v : visible_) {
      Rect r = v.panel->GetWindowRect();
      divider->Draw(canvas, {r.left, r.bottom, r.right, r.bottom + locator_->GetDividerSize()}, 0);
    }
  }
  if (band_) {
    Rect band{std::min(bandStart_.x, bandNow_.x), std::min(bandStart_.y, bandNow_.y),
              std::max(bandStart_.x, bandNow_.x), std::max(bandStart_.y, bandNow_.y)};
    Rect fill = band.Intersect(area);
    ui::Color c = colorDropBk_;
    // dropBkAlpha scales the color's own alpha: alpha 255 with 128 gives 127.
    if (dropBkAlpha_ != 255) c.a = static_cast<std::uint8_t>(c.a * (dropBkAlpha_ & 0xFF) / 256);
    if (!fill.IsEmpty()) canvas.FillRect(fill, c);
    ui::Color edge = colorDropBk_;
    int l = std::max(band.left, area.left), r = std::min(band.right, area.right);
    int t = std::max(band.top, area.top), b = std::min(band.bottom, area.bottom);
    // Each edge is drawn only where that side of the band lies within the rows area, so a band
    // dragged past the edge stays open on that side.
    if (band.top >= area.top) canvas.FillRect({l, band.top, r, band.top + 1}, edge);
    if (band.bottom <= area.bottom) canvas.FillRect({l, band.bottom - 1, r, band.bottom}, edge);
    if (band.left >= area.left) canvas.FillRect({band.left, t, band.left + 1, b}, edge);
    if (band.right <= area.right) canvas.FillRect({band.right - 1, t, band.right, b}, edge);
  } else if (dragArmed_ && hoverRow_ >= 0) {
    Rect r = GetItemRect(hoverRow_);
    // The drop line sits on the hover row's top edge or just inside its bottom edge, at least one
    // pixel high.
    int y = dropAbove_ ? r.top : r.bottom - dropLineHeight_;
    Rect line = Rect{r.left, y, r.right, y + std::max(1, dropLineHeight_)}.Intersect(area);
    if (!line.IsEmpty()) canvas.FillRect(line, colorSwapLine_);
  }
}

}  // namespace tw::ui
