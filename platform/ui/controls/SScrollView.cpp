/*
 * Lays out its children on a view that can be taller than the content rect and offsets them by a
 * vertical scroll position. The view size comes from "viewSize" (negative means the content
 * rect's) or, with fitChildren, from the children's measured height. LayoutChildren measures,
 * clamps the scroll and arranges. The wheel and SetScrollPos move the position and re-place the
 * children. Painting adds a thumb at the client's right edge when there is anything to scroll.
 */
#include "platform/ui/controls/SScrollView.h"

#include <algorithm>

#include "platform/ui/layout/ChildLayout.h"
#include "platform/ui/skins/SSkinScrollbar.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

Size SScrollView::GetViewSize() const {
  Rect c = GetContentRect();
  int w = viewW_.value < 0 ? c.Width() : viewW_.ToPixels(GetScale());
  int h = viewH_.value < 0 ? c.Height() : viewH_.ToPixels(GetScale());
  // With fitChildren the view's height is the children's need, but never less than the content
  // height, replacing viewSize's height.
  if (fitChildren_) h = std::max(c.Height(), childrenHeight_);
  return {w, h};
}

// The scroll range is how much taller the view is than the content rect: a 600 px view in 400 px
// gives 200.
int SScrollView::MaxScroll() const { return std::max(0, GetViewSize().cy - GetContentRect().Height()); }

void SScrollView::SetScrollPos(int pos) {
  int clamped = std::clamp(pos, 0, MaxScroll());
  if (clamped == scrollY_) return;
  scrollY_ = clamped;
  UpdateChildrenPosition();
  Invalidate();
}

AttrResult SScrollView::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"viewSize")) {
    auto parts = SplitList(value);
    if (parts.size() != 2) return AttrResult::Refused;
    auto w = ParseDim(parts[0]), h = ParseDim(parts[1]);
    if (!w || !h) return AttrResult::Refused;
    viewW_ = *w;
    viewH_ = *h;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"fitChildren")) {
    fitChildren_ = value == L"1";
    return AttrResult::Ok;
  }
  if (IEquals(name, L"sbSkin")) {
    sbSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"sbWidth") || IEquals(name, L"sbEnable")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

void SScrollView::LayoutChildren(const Rect& area) {
  // The children are measured first because GetViewSize reads childrenHeight_.
  if (fitChildren_) childrenHeight_ = MeasureChildren(*this, GetViewSize().cx).cy;
  Size view = GetViewSize();
  scrollY_ = std::clamp(scrollY_, 0, MaxScroll());
  // The children are arranged on the whole view, shifted up by the scroll position.
  ArrangeChildren(*this, {area.left, area.top - scrollY_, area.left + view.cx, area.top - scrollY_ + view.cy});
}

bool SScrollView::OnMouseWheel(Point, int delta) {
  if (MaxScroll() == 0) return false;
  int before = scrollY_;
  // Each whole 120 of delta moves 40 px at scale.
  SetScrollPos(scrollY_ - delta / 120 * ScalePx(40));
  return before != scrollY_;
}

void SScrollView::OnPaint(Canvas& canvas) {
  SWindow::OnPaint(canvas);
  int max = MaxScroll();
  if (max == 0) return;
  // The view's share of the client's height: the bar lies in the padding.
  const Rect client = GetClientRect();
  const int contentH = GetContentRect().Height();
  int viewH = GetViewSize().cy;
  int barW = ScalePx(6);
  // The thumb's height is the visible share of the client's height, at least 20 px. With a client
  // of 400, content of 380 and view of 760, it is 200, and its top moves from client.top to
  // client.bottom - thumbH as the scroll goes 0 to max.
  int thumbH = std::max(ScalePx(20), client.Height() * contentH / std::max(1, viewH));
  int top = client.top + (client.Height() - thumbH) * scrollY_ / max;
  Rect thumb{client.right - barW, top, client.right, top + thumbH};
  auto skin = std::dynamic_pointer_cast<SSkinScrollbar>(GetSkinByName(sbSkin_));
  if (skin) skin->DrawPart(canvas, thumb, SSkinScrollbar::kThumb, 0);
  else canvas.FillRoundRect(thumb, barW / 2.0, Color{0xC1, 0xC1, 0xC1, 255});
}

Size SScrollView::MeasureContent(int widthHint) {
  Size content = SWindow::MeasureContent(widthHint);
  if (viewW_.value >= 0) content.cx = viewW_.ToPixels(GetScale());
  if (viewH_.value >= 0) content.cy = viewH_.ToPixels(GetScale());
  return content;
}

}  // namespace tw::ui
