/*
 * Places the children of an element inside an area and measures the room they need.
 * ArrangeChildren picks a rule by the parent's layout kind. Anchor layout resolves each `pos`
 * coordinate through Coord, against the area and the sibling placed just before. Box layout lays
 * the visible children in a row or column, shares free room by weight and places each child across
 * by gravity. MeasureChildren gives the matching content size.
 */
#include "platform/ui/layout/ChildLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/SWindow.h"

namespace tw::ui {
namespace {

// Resolves one coordinate on one axis. Percent takes a share of the span: left 10, right 210 and
// 30% give 10 + lround(200 * 0.3) = 70. Size adds the offset to `nearValue`, the left or top
// already computed, so "@100" after a left of 10 gives 110. The Prev references fall back to the
// area's start when there is no earlier sibling.
int Coord(const PosItem& item, bool horizontal, const Rect& area, const SWindow* prev, int nearValue, int scale) {
  int start = horizontal ? area.left : area.top;
  int end = horizontal ? area.right : area.bottom;
  int px = item.offset.ToPixels(scale);
  switch (item.ref) {
    case PosRef::Start: return start + px;
    case PosRef::End: return end - px;
    case PosRef::Center: return (start + end) / 2 + px;
    case PosRef::Percent: return start + static_cast<int>(std::lround((end - start) * item.percent / 100.0f));
    case PosRef::PrevEnd: {
      if (!prev) return start + px;
      Rect r = prev->GetWindowRect();
      return (horizontal ? r.right : r.bottom) + px;
    }
    case PosRef::PrevStart: {
      if (!prev) return start + px;
      Rect r = prev->GetWindowRect();
      return (horizontal ? r.left : r.top) + px;
    }
    case PosRef::Size: return nearValue + px;
  }
  return start;
}

void ArrangeAnchor(SWindow& parent, const Rect& area) {
  // `prev` follows child order and is set for every child, hidden ones included, so "[4" refers to
  // the list's previous sibling as it was just moved.
  const SWindow* prev = nullptr;
  for (const auto& childPtr : parent.Children()) {
    SWindow& child = *childPtr;
    const LayoutParams& lp = child.GetLayoutParams();
    int scale = child.GetScale();
    Rect r;
    // Four coordinates fix every edge; right and bottom come last so "@" sizes can build on the
    // left and top just set.
    if (lp.pos.size() == 4) {
      r.left = Coord(lp.pos[0], true, area, prev, 0, scale);
      r.top = Coord(lp.pos[1], false, area, prev, 0, scale);
      r.right = Coord(lp.pos[2], true, area, prev, r.left, scale);
      r.bottom = Coord(lp.pos[3], false, area, prev, r.top, scale);
    } else {
      // With two or no coordinates the size is the child's desired size; with no `pos` the child
      // starts at the area's top left corner.
      Size d = child.GetDesiredSize(area.Width(), area.Height());
      if (lp.pos.size() == 2) {
        r.left = Coord(lp.pos[0], true, area, prev, 0, scale);
        r.top = Coord(lp.pos[1], false, area, prev, 0, scale);
      } else {
        r.left = area.left;
        r.top = area.top;
      }
      // offsetX -0.5 with a width of 80 moves the child 40 pixels left, centring it on its x
      // coordinate.
      r.left += static_cast<int>(std::lround(lp.offsetX * d.cx));
      r.top += static_cast<int>(std::lround(lp.offsetY * d.cy));
      r.right = r.left + d.cx;
      r.bottom = r.top + d.cy;
    }
    // A far edge before the near one collapses to zero width or height, never a negative one.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    child.Move(r);
    prev = &child;
  }
}

Gravity CrossGravity(const SWindow& parent, const SWindow& child, bool horizontal) {
  const auto& lg = child.GetLayoutParams().layoutGravity;
  if (lg) return *lg;
  return horizontal ? parent.GetGravity().v : parent.GetGravity().h;
}

// Two passes. The first gathers the visible children and sums the main room used, extends and
// intervals included; a weighted child without a fixed size counts as 0 there, and a match-parent
// child with no weight gets weight 1. The second shares the rest by weight or, with no weights,
// shifts the run by gravity, then moves each child.
void ArrangeLinear(SWindow& parent, const Rect& area, bool horizontal) {
  struct Item {
    SWindow* child;
    Rect ext;
    int main;
    int cross;
    float weight;
  };
  std::vector<Item> items;
  int availMain = horizontal ? area.Width() : area.Height();
  int availCross = horizontal ? area.Height() : area.Width();
  int interval = parent.GetIntervalPx();
  int used = 0;
  float weights = 0;
  for (const auto& c : parent.Children()) {
    if (!c->IsVisible()) continue;
    Rect ext = c->GetExtendPx();
    int extMain = horizontal ? ext.left + ext.right : ext.top + ext.bottom;
    int extCross = horizontal ? ext.top + ext.bottom : ext.left + ext.right;
    const LayoutParams& lp = c->GetLayoutParams();
    const SizeSpec& mainSpec = horizontal ? lp.width : lp.height;
    Size d = horizontal ? c->GetDesiredSize(-1, availCross - extCross) : c->GetDesiredSize(availCross - extCross, -1);
    float weight = lp.weight;
    int main = horizontal ? d.cx : d.cy;
    if (mainSpec.mode == SizeMode::Match && weight <= 0) weight = 1;
    // A fixed size keeps its length even with a weight, and still gets a share on top.
    if (weight > 0 && mainSpec.mode != SizeMode::Fixed) main = 0;
    int cross = horizontal ? d.cy : d.cx;
    items.push_back({c.get(), ext, main, cross, weight});
    used += main + extMain;
    weights += weight;
  }
  if (!items.empty()) used += interval * static_cast<int>(items.size() - 1);
  // Intervals fall only between children (three children with interval 10 add 20); overflowing
  // children leave no free room and are not shrunk.
  int remaining = std::max(0, availMain - used);
  int offset = 0;
  // Example: width 300, interval 10, a fixed 50 child and two weighted ones use 50 + 20 = 70, so
  // each weighted child gets 115 of the 230 left.
  if (weights > 0) {
    int left = remaining;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].weight <= 0) continue;
      // Shares truncate: 100 free pixels over three weights of 1 give 33 each and leave 1 in
      // `left`.
      int share = static_cast<int>(remaining * items[i].weight / weights);
      items[i].main += share;
      left -= share;
    }
    // Rounding leftovers go to the last weighted child.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (it->weight > 0) {
        it->main += left;
        break;
      }
    }
  } else {
    // Without weights, centre gravity shifts the run by half the free room and end gravity by all
    // of it.
    Gravity g = horizontal ? parent.GetGravity().h : parent.GetGravity().v;
    if (g == Gravity::Center) offset = remaining / 2;
    else if (g == Gravity::End) offset = remaining;
  }
  int pos = (horizontal ? area.left : area.top) + offset;
  for (auto& it : items) {
    const LayoutParams& lp = it.child->GetLayoutParams();
    const SizeSpec& crossSpec = horizontal ? lp.height : lp.width;
    int extNear = horizontal ? it.ext.top : it.ext.left;
    int extFar = horizontal ? it.ext.bottom : it.ext.right;
    int room = availCross - extNear - extFar;
    // Match across fills the room between the extends; otherwise the desired cross size is placed
    // by the child's layout_gravity, or else by the parent's gravity on the cross axis.
    int cross = crossSpec.mode == SizeMode::Match ? room : it.cross;
    int crossStart = (horizontal ? area.top : area.left) + extNear;
    switch (CrossGravity(parent, *it.child, horizontal)) {
      case Gravity::Start: break;
      case Gravity::Center: crossStart += (room - cross) / 2; break;
      case Gravity::End: crossStart += room - cross; break;
    }
    // The extend is added before and after each child, then the interval to the next one.
    pos += horizontal ? it.ext.left : it.ext.top;
    Rect r = horizontal ? Rect{pos, crossStart, pos + it.main, crossStart + cross}
                        : Rect{crossStart, pos, crossStart + cross, pos + it.main};
    it.child->Move(r);
    pos += it.main + (horizontal ? it.ext.right : it.ext.bottom) + interval;
  }
}

// Only Start and Size offsets are fixed lengths; coordinates tied to the far edge, the centre, a
// percent or a sibling add nothing to the measured size.
int ExtentOf(const PosItem& item, int scale) {
  return item.ref == PosRef::Start || item.ref == PosRef::Size ? item.offset.ToPixels(scale) : 0;
}

}  // namespace

void ArrangeChildren(SWindow& parent, const Rect& area) {
  switch (parent.GetLayoutKind()) {
    case LayoutKind::Anchor: ArrangeAnchor(parent, area); break;
    case LayoutKind::HBox: ArrangeLinear(parent, area, true); break;
    case LayoutKind::VBox: ArrangeLinear(parent, area, false); break;
  }
}

// A box sums the main sizes with extends and intervals and takes the largest cross size; a vbox
// passes on the width hint less each child's side extends.
Size MeasureChildren(SWindow& parent, int widthHint) {
  Size total;
  bool horizontal = parent.GetLayoutKind() == LayoutKind::HBox;
  if (parent.GetLayoutKind() != LayoutKind::Anchor) {
    int count = 0;
    for (const auto& c : parent.Children()) {
      if (!c->IsVisible()) continue;
      Rect ext = c->GetExtendPx();
      Size d = c->GetDesiredSize(horizontal ? -1 : (widthHint < 0 ? -1 : widthHint - ext.left - ext.right), -1);
      int w = d.cx + ext.left + ext.right;
      int h = d.cy + ext.top + ext.bottom;
      if (horizontal) {
        total.cx += w;
        total.cy = std::max(total.cy, h);
      } else {
        total.cy += h;
        total.cx = std::max(total.cx, w);
      }
      ++count;
    }
    if (count > 1) (horizontal ? total.cx : total.cy) += parent.GetIntervalPx() * (count - 1);
    return total;
  }
  // Anchored children give the farthest right and bottom edge reached: pos "10,20,@100,@30" gives
  // right 110 and bottom 50.
  for (const auto& c : parent.Children()) {
    if (!c->IsVisible()) continue;
    const LayoutParams& lp = c->GetLayoutParams();
    int scale = c->GetScale();
    Size d = c->GetDesiredSize(-1, -1);
    int right = d.cx, bottom = d.cy;
    if (lp.pos.size() >= 2) {
      int x = ExtentOf(lp.pos[0], scale), y = ExtentOf(lp.pos[1], scale);
      right = x + d.cx;
      bottom = y + d.cy;
      if (lp.pos.size() == 4) {
        if (lp.pos[2].ref == PosRef::Start) right = ExtentOf(lp.pos[2], scale);
        else if (lp.pos[2].ref == PosRef::Size) right = x + ExtentOf(lp.pos[2], scale);
        else right = x;  // anchored to the far edge: follows the parent
        if (lp.pos[3].ref == PosRef::Start) bottom = ExtentOf(lp.pos[3], scale);
        else if (lp.pos[3].ref == PosRef::Size) bottom = y + ExtentOf(lp.pos[3], scale);
        else bottom = y;
      }
    }
    total.cx = std::max(total.cx, right);
    total.cy = std::max(total.cy, bottom);
  }
  return total;
}

}  // namespace tw::ui
