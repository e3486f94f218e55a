/*
 * Draws a row of equally spaced copies of one star skin, then draws the first chosen stars again
 * with a second skin over the same places. The chosen count follows the mouse. Attributes set both
 * skin names, the gap and the two counts.
 */
#include "app/ui/controls/widgets/SStarsRating.h"

#include "app/ui/controls/AttrValues.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

ui::AttrResult SStarsRating::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto integer = [&](int& out) {
    // The repaint is asked for before parsing, so it happens even when the value does not parse.
    Invalidate();
    return TakeInt(value, out);
  };
  if (ui::IEquals(name, L"starfore")) return TakeText(value, foreSkin_);
  if (ui::IEquals(name, L"starchoose")) return TakeText(value, chooseSkin_);
  if (ui::IEquals(name, L"stargap")) return integer(gap_);
  if (ui::IEquals(name, L"starnums")) return integer(count_);
  if (ui::IEquals(name, L"starchoosenums")) return integer(chosen_);
  return SWindow::OnAttribute(name, value);
}

ui::Size SStarsRating::MeasureContent(int widthHint) {
  ui::SkinPtr fore = GetSkinByName(foreSkin_);
  if (!fore) return SWindow::MeasureContent(widthHint);
  ui::Size star = fore->GetSkinSize();
  int n = std::max(0, count_);
  // The width is n stars plus n-1 gaps; 5 stars 16 wide with gap 4 give 80 + 16 = 96, and 0 stars
  // give 0.
  return {star.cx * n + std::max(0, n - 1) * gap_, star.cy};
}

void SStarsRating::OnPaint(ui::Canvas& canvas) {
  ui::Rect c = GetClientRect();
  auto row = [&](const ui::SkinPtr& skin, int n) {
    if (!skin) return;
    ui::Size star = skin->GetSkinSize();
    for (int i = 0; i < n; ++i) {
      int x = c.left + i * (star.cx + gap_);
      skin->Draw(canvas, {x, c.top, x + star.cx, c.top + star.cy}, 0);
    }
  };
  row(GetSkinByName(foreSkin_), count_);
  // The chosen row is drawn on top of the fore row at the same positions; chosen_ is not limited
  // to count_ here.
  row(GetSkinByName(chooseSkin_), chosen_);
  SWindow::OnPaint(canvas);
}

void SStarsRating::OnMouseMove(ui::Point pt, unsigned) {
  ui::SkinPtr fore = GetSkinByName(foreSkin_);
  if (!fore || count_ < 1) return;
  int step = fore->GetSkinSize().cx + gap_;
  // A step of zero or less returns at once.
  if (step <= 0) return;
  int left = GetClientRect().left;
  for (int k = 1; k <= count_; ++k) {
    // Takes the first star whose right bound lies past the pointer. With step 20 and left 0, x =
    // 45 gives 3, and any x left of the row gives 1. A point past the last star leaves the count
    // as it was.
    if (pt.x < left + k * step) {
      chosen_ = k;
      break;
    }
  }
  // Repaints on every move, even when the count did not change.
  Invalidate();
}

}  // namespace tw::ui
