/*
 * Runs a column header whose items_ are in display order. Each item stores its width in
 * 100-percent units, converted with ScalePx when read, plus the index it was added with. Item
 * rectangles are laid out left to right by summing the widths before them, so rectangle and hit
 * lookups are linear. The mouse handlers share pressed_, sizing_ and dragged_. A press near a
 * right edge starts sizing; a press on an item starts a click or drag. Moves resize or mark a
 * drag, and the release ends sizing, raises the click, or swaps items.
 */
#include "platform/ui/controls/SHeaderCtrl.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {
namespace {
constexpr int kDividerGrip = 4;  // pixels either side of an edge
}

SHeaderCtrl::SHeaderCtrl() { SetAttribute(L"valign", L"middle"); }

int SHeaderCtrl::InsertItem(int index, std::wstring text, int width100, int sortFlag, intptr_t data) {
  // An out-of-range index appends. originalIndex is the count before insertion: inserting at 0
  // into 3 items gives it 3. A negative width is stored as 0.
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  items_.insert(items_.begin() + index, Item{std::move(text), std::max(0, width100), sortFlag, GetItemCount(), data});
  Invalidate();
  return index;
}

bool SHeaderCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  int original = items_[index].originalIndex;
  items_.erase(items_.begin() + index);
  // Keeps original indexes dense: deleting original 1 from 0,1,2,3 turns 2 into 1 and 3 into 2.
  for (auto& it : items_) {
    if (it.originalIndex > original) --it.originalIndex;
  }
  Invalidate();
  return true;
}

void SHeaderCtrl::DeleteAllItems() {
  items_.clear();
  Invalidate();
}

int SHeaderCtrl::GetItemWidth(int index) const {
  return index >= 0 && index < GetItemCount() ? ScalePx(items_[index].width100) : 0;
}

bool SHeaderCtrl::SetItemWidth(int index, int widthPx) {
  if (index < 0 || index >= GetItemCount() || widthPx < 0) return false;
  // Converts pixels back to 100-percent units; for example, 180px at scale 150 gives 120. The
  // 64-bit product avoids overflow, max(1, …) avoids a division by zero, and integer division may
  // drop a fraction.
  items_[index].width100 = static_cast<int>(static_cast<long long>(widthPx) * 100 / std::max(1, GetScale()));
  Invalidate();
  return true;
}

void SHeaderCtrl::SetItemSort(int index, int sortFlag) {
  if (index < 0 || index >= GetItemCount()) return;
  items_[index].sortFlag = sortFlag;
  Invalidate();
}

bool SHeaderCtrl::SetItemText(int index, std::wstring text) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_[index].text = std::move(text);
  Invalidate();
  return true;
}

int SHeaderCtrl::GetTotalWidth() const {
  int total = 0;
  for (int i = 0; i < GetItemCount(); ++i) total += GetItemWidth(i);
  return total;
}

Rect SHeaderCtrl::GetItemRect(int index) const {
  Rect c = GetClientRect();
  int x = c.left;
  // An index past the end gives a zero-width rectangle at the right end.
  for (int i = 0; i < index && i < GetItemCount(); ++i) x += GetItemWidth(i);
  return {x, c.top, x + GetItemWidth(index), c.bottom};
}

Rect SHeaderCtrl::GetItemTextRect(int index) const { return TextRoomIn(GetItemRect(index), index); }

Rect SHeaderCtrl::TextRoomIn(const Rect& item, int index) const {
  const bool sortMark = index >= 0 && index < GetItemCount() && items_[index].sortFlag;
  // The right margin is 14 scaled pixels when any nonzero sortFlag is set, otherwise 2.
  return item.Deflated({ScalePx(8), 0, ScalePx(sortMark ? 14 : 2), 0});
}

int SHeaderCtrl::HitItem(Point pt) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (GetItemRect(i).Contains(pt)) return i;
  }
  return -1;
}

int SHeaderCtrl::HitDivider(Point pt) const {
  // "fixWidth" turns resizing off; the point must also be inside the control.
  if (fixWidth_ || !GetClientRect().Contains(pt)) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    // The first item whose right edge is within 4 pixels wins, so of zero-width columns sharing an
    // edge the leftmost is picked.
    if (std::abs(pt.x - GetItemRect(i).right) <= kDividerGrip) return i;
  }
  return -1;
}

AttrResult SHeaderCtrl::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"itemSkin")) {
    itemSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"fixWidth")) {
    fixWidth_ = ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"itemSwapEnable")) {
    swapEnable_ = ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"sortSkin") || IEquals(name, L"sortHeader")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

bool SHeaderCtrl::InitChildNode(const LayoutNode& node) {
  if (!IEquals(node.tag, L"items")) return false;
  for (const auto& item : node.children) {
    int width = 50, sort = 0;
    // A missing or unparsable width or sortFlag keeps the default of 50 or 0; a "text" attribute
    // replaces the element's text.
    if (const std::wstring* w = item.Attr(L"width")) width = ParseInt(*w).value_or(width);
    if (const std::wstring* s = item.Attr(L"sortFlag")) sort = ParseInt(*s).value_or(0);
    std::wstring text = item.text;
    if (const std::wstring* t = item.Attr(L"text")) text = *t;
    if (App()) text = App()->Tr(text, GetTranslationContext());
    InsertItem(-1, std::move(text), width, sort);
  }
  return true;
}

Size SHeaderCtrl::MeasureContent(int) {
  Size one = Canvas::MeasureText(L"Ag", GetFont(), GetScale(), false);
  return {GetTotalWidth(), one.cy + ScalePx(10)};
}

void SHeaderCtrl::DrawItem(Canvas& canvas, const Rect& rect, int index, int state) {
  if (SkinPtr skin = GetSkinByName(itemSkin_)) skin->Draw(canvas, rect, state);
  Rect text = TextRoomIn(rect, index);
  TextFormat f = GetTextFormat();
  f.ellipsis = true;
  canvas.DrawText(items_[index].text, text, GetFont(), GetScale(), GetTextColor(state), f);
  if (items_[index].sortFlag) {
    // A small triangle at the right: up for ascending, down for descending.
    double cx = rect.right - ScalePx(10), cy = (rect.top + rect.bottom) / 2.0, s = ScalePx(3);
    cairo_t* cr = canvas.Cairo();
    Color c = GetTextColor(state);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    // With sortFlag 1, d is -1: the base sits at cy+s/2 and the apex at cy-s/2, pointing up. Any
    // other nonzero value points down.
    double d = items_[index].sortFlag == 1 ? -1 : 1;
    cairo_move_to(cr, cx - s, cy - d * s / 2);
    cairo_line_to(cr, cx + s, cy - d * s / 2);
    cairo_line_to(cr, cx, cy + d * s / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void SHeaderCtrl::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  for (int i = 0; i < GetItemCount(); ++i) {
    // State 2 means pressed (never while sizing), 1 means hover, 0 means normal.
    int state = i == pressed_ && sizing_ < 0 ? 2 : i == hover_ ? 1 : 0;
    DrawItem(canvas, GetItemRect(i), i, state);
  }
}

void SHeaderCtrl::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  dragged_ = false;
  // Edges are checked before items, so a press within the grip resizes and leaves pressed_ unset.
  sizing_ = HitDivider(pt);
  if (sizing_ >= 0) {
    sizingStartX_ = pt.x;
    sizingStartWidth_ = GetItemWidth(sizing_);
    return;
  }
  pressed_ = HitItem(pt);
  Invalidate();
}

void SHeaderCtrl::OnMouseMove(Point pt, unsigned keys) {
  if (sizing_ >= 0 && (keys & MK_LBUTTON)) {
    // The width is the starting width plus the pointer's offset, never below 0; the event fires
    // only on a real change.
    int width = std::max(0, sizingStartWidth_ + pt.x - sizingStartX_);
    if (width != GetItemWidth(sizing_)) {
      SetItemWidth(sizing_, width);
      EventHeaderItemChanging evt;
      evt.item = sizing_;
      evt.width = width;
      FireEvent(evt);
    }
    return;
  }
  if (pressed_ >= 0 && (keys & MK_LBUTTON)) {
    // Once the pointer leaves the pressed item, dragged_ stays true, so returning to the item no
    // longer counts as a click.
    dragged_ = dragged_ || HitItem(pt) != pressed_;
    return;
  }
  int h = HitItem(pt);
  if (h != hover_) {
    hover_ = h;
    Invalidate();
  }
}

void SHeaderCtrl::OnLButtonUp(Point pt, unsigned keys) {
  SWindow::OnLButtonUp(pt, keys);
  // pressed_ is cleared before any branch, so every release ends the press.
  int pressed = pressed_;
  pressed_ = -1;
  if (sizing_ >= 0) {
    sizing_ = -1;
    return;
  }
  int target = HitItem(pt);
  // A press that hit no item ends here without a repaint.
  if (pressed < 0) return;
  if (!dragged_ && target == pressed) {
    EventHeaderClick evt;
    evt.item = pressed;
    FireEvent(evt);
  } else if (dragged_ && swapEnable_ && target >= 0 && target != pressed) {
    Item moved = items_[pressed];
    items_.erase(items_.begin() + pressed);
    // Erasing first still lands the item at target. For A B C D, dragging A onto C erases to B C
    // D, then inserts at 2 to give B C A D; originalIndex travels with the item.
    items_.insert(items_.begin() + target, moved);
    EventHeaderItemSwap evt;
    evt.oldIndex = pressed;
    evt.newIndex = target;
    FireEvent(evt);
  }
  Invalidate();
}

void SHeaderCtrl::OnMouseHover() {
  std::wstring tip;
  for (int i = 0; i < GetItemCount(); ++i) {
    // Measured as drawn: leading spaces of an indented name count too.
    const int needs = Canvas::MeasureText(items_[i].text, GetFont(), GetScale(), false).cx;
    if (needs <= GetItemTextRect(i).Width()) continue;
    if (!tip.empty()) tip += L"\n";
    // Each clipped text is trimmed and given its own line; when all fit, the tooltip is set empty.
    tip += TrimView(items_[i].text);
  }
  SetToolTipText(std::move(tip));
  SWindow::OnMouseHover();
}

void SHeaderCtrl::OnMouseLeave() {
  // Clears the hover item; no repaint is asked for here.
  hover_ = -1;
  SWindow::OnMouseLeave();
}

}  // namespace tw::ui
