/*
 * A focusable list of text rows, each with an integer of data and an icon index, kept in one
 * vector with one selected index, one hovered index and a vertical scroll offset. Rows come from
 * code or from an "items" layout child. Mouse clicks and the arrow, Home and End keys go through
 * SetCurSel with notification, which scrolls the row into view and raises the selection event. Hit
 * testing, painting, the wheel and EnsureVisible all use the same row geometry: rows start every
 * GetItemPitch pixels and are GetItemHeight tall, offset by the scroll position.
 */
#include "platform/ui/controls/SListBox.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

// Made focusable so that key presses reach OnKeyDown.
SListBox::SListBox() { SetAttribute(L"focusable", L"1"); }

int SListBox::AddString(std::wstring text, intptr_t data) {
  items_.push_back({std::move(text), data});
  Invalidate();
  return GetCount() - 1;
}

bool SListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return false;
  items_.erase(items_.begin() + index);
  // Keeps the selection on the same row: deleting row 2 while row 5 is selected moves the
  // selection to 4; deleting the selected row clears it.
  if (curSel_ == index) curSel_ = -1;
  else if (curSel_ > index) --curSel_;
  Invalidate();
  return true;
}

void SListBox::DeleteAll() {
  items_.clear();
  curSel_ = hover_ = -1;
  scrollY_ = 0;
  Invalidate();
}

std::wstring SListBox::GetText(int index) const { return index >= 0 && index < GetCount() ? items_[index].text : L""; }
intptr_t SListBox::GetItemData(int index) const { return index >= 0 && index < GetCount() ? items_[index].data : 0; }

bool SListBox::SetCurSel(int index, bool notify) {
  // -1 is accepted and clears the selection without scrolling.
  if (index < -1 || index >= GetCount()) return false;
  int old = curSel_;
  curSel_ = index;
  if (index >= 0) EnsureVisible(index);
  Invalidate();
  // The event fires only when asked for and only if the selection actually changed.
  if (notify && old != index) {
    EventLBSelChanged evt;
    evt.oldSel = old;
    evt.newSel = index;
    FireEvent(evt);
  }
  return true;
}

int SListBox::GetItemIcon(int index) const { return index >= 0 && index < GetCount() ? items_[index].icon : -1; }

bool SListBox::SetItemIcon(int index, int icon) {
  if (index < 0 || index >= GetCount()) return false;
  items_[index].icon = icon;
  Invalidate();
  return true;
}

int SListBox::HitRow(Point pt) const {
  Rect c = GetContentRect();
  int pitch = GetItemPitch();
  if (!c.Contains(pt) || pitch <= 0) return -1;
  // y is measured in list coordinates. For example, with pitch 28, height 24 and scrollY_ 10, a
  // point 50 px below the top gives y 60, row 2, offset 4, which is inside the row.
  int y = pt.y - c.top + scrollY_;
  int row = y / pitch;
  // A point in the gap below a row hits nothing.
  if (y - row * pitch >= GetItemHeight()) return -1;
  return row < GetCount() ? row : -1;
}

void SListBox::EnsureVisible(int index) {
  int h = GetItemHeight();
  int pitch = GetItemPitch();
  int view = GetContentRect().Height();
  if (view <= 0) return;  // not placed yet
  // The last row has no gap after it, so the list is one pitch per row except the last, which is
  // one height.
  int total = GetCount() > 0 ? pitch * (GetCount() - 1) + h : 0;
  // Clamped first so that a list that has shrunk does not stay scrolled past its end.
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, total - view));
  // Scrolls up to put the row at the top, or down just far enough to put its bottom at the view's
  // bottom.
  if (index * pitch < scrollY_) scrollY_ = index * pitch;
  else if (index * pitch + h > scrollY_ + view) scrollY_ = std::max(0, index * pitch + h - view);
}

AttrResult SListBox::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto color = [&](std::optional<Color>& out) {
    auto c = App() ? App()->Colors().Parse(value) : ParseColorLiteral(value);
    if (!c) return AttrResult::Refused;
    out = c;
    return AttrResult::Ok;
  };
  if (IEquals(name, L"itemHeight")) {
    auto v = ParseInt(value);
    if (!v || *v <= 0) return AttrResult::Refused;
    itemHeight100_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"curSel")) {
    auto v = ParseInt(value);
    if (!v) return AttrResult::Refused;
    return SetCurSel(*v) ? AttrResult::Ok : AttrResult::Refused;
  }
  if (IEquals(name, L"colorSelBkgnd") || IEquals(name, L"colorItemSelBkgnd")) return color(colorSelBkgnd_);
  if (IEquals(name, L"colorHoverBkgnd") || IEquals(name, L"colorItemHoverBkgnd")) return color(colorHoverBkgnd_);
  if (IEquals(name, L"colorSelText")) return color(colorSelText_);
  return SWindow::OnAttribute(name, value);
}

bool SListBox::InitChildNode(const LayoutNode& node) {
  if (!IEquals(node.tag, L"items")) return false;
  for (const auto& item : node.children) {
    const std::wstring* text = item.Attr(L"text");
    std::wstring t = text ? *text : item.text;
    if (App()) t = App()->Tr(t, GetTranslationContext());
    intptr_t data = 0;
    // Unparsable data becomes 0, and an unparsable icon becomes -1.
    if (const std::wstring* d = item.Attr(L"data")) data = ParseInt(*d).value_or(0);
    int index = AddString(std::move(t), data);
    if (const std::wstring* i = item.Attr(L"icon")) SetItemIcon(index, ParseInt(*i).value_or(-1));
  }
  return true;
}

Size SListBox::MeasureContent(int) {
  int w = 0;
  for (const auto& it : items_) w = std::max(w, Canvas::MeasureText(it.text, GetFont(), GetScale(), false).cx);
  // The width is the widest text plus 16 px of padding. The height is rows times item height,
  // without gaps.
  return {w + ScalePx(16), GetItemHeight() * GetCount()};
}

void SListBox::DrawItem(Canvas& canvas, int index, const Rect& rect, bool selected, bool hover) {
  if (selected) canvas.FillRect(rect, colorSelBkgnd_.value_or(Color{0xE3, 0xEE, 0xFF, 255}));
  else if (hover) canvas.FillRect(rect, colorHoverBkgnd_.value_or(Color{0xF2, 0xF7, 0xFF, 255}));
  Rect text = rect.Deflated({ScalePx(8), 0, ScalePx(8), 0});
  TextFormat f;
  f.ellipsis = true;
  // The selected-text colour applies only when it was set; otherwise the normal text colour is
  // used.
  Color c = selected && colorSelText_ ? *colorSelText_ : GetTextColor(0);
  canvas.DrawText(items_[index].text, text, GetFont(), GetScale(), c, f);
}

void SListBox::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  Rect c = GetContentRect();
  canvas.Save();
  canvas.ClipRect(c);
  int h = GetItemHeight();
  // Kept at least 1 so that the division below cannot divide by zero.
  int pitch = std::max(1, GetItemPitch());
  // Starts at the first row that can reach the view and stops once a row's top passes the bottom.
  for (int i = std::max(0, scrollY_ / pitch); i < GetCount(); ++i) {
    Rect r{c.left, c.top + i * pitch - scrollY_, c.right, c.top + i * pitch + h - scrollY_};
    if (r.top >= c.bottom) break;
    DrawItem(canvas, i, r, i == curSel_, i == hover_);
  }
  canvas.Restore();
}

void SListBox::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  int row = HitRow(pt);
  // A click in a gap or below the last row leaves the selection unchanged.
  if (row >= 0) SetCurSel(row, true);
}

void SListBox::OnLButtonUp(Point pt, unsigned keys) { SWindow::OnLButtonUp(pt, keys); }

void SListBox::OnMouseMove(Point pt, unsigned) {
  int row = HitRow(pt);
  if (row != hover_) {
    hover_ = row;
    Invalidate();
  }
}

void SListBox::OnMouseLeave() {
  hover_ = -1;
  SWindow::OnMouseLeave();
}

bool SListBox::OnMouseWheel(Point, int delta) {
  int total = GetCount() > 0 ? GetItemPitch() * (GetCount() - 1) + GetItemHeight() : 0;
  int view = GetContentRect().Height();
  // Each whole 120 of delta scrolls three pitches. A delta under 120 rounds to 0 by integer
  // division, and -240 scrolls down six pitches.
  int next = std::clamp(scrollY_ - delta / 120 * GetItemPitch() * 3, 0, std::max(0, total - view));
  if (next == scrollY_) return false;
  scrollY_ = next;
  Invalidate();
  return true;
}

bool SListBox::OnKeyDown(UINT key, unsigned) {
  if (GetCount() == 0) return false;
  if (key == VK_DOWN) {
    // With no selection (-1), Down selects row 0, and so does Up.
    SetCurSel(std::min(GetCount() - 1, curSel_ + 1), true);
    return true;
  }
  if (key == VK_UP) {
    SetCurSel(std::max(0, curSel_ - 1), true);
    return true;
  }
  if (key == VK_HOME) {
    SetCurSel(0, true);
    return true;
  }
  if (key == VK_END) {
    SetCurSel(GetCount() - 1, true);
    return true;
  }
  return false;
}

}  // namespace tw::ui
