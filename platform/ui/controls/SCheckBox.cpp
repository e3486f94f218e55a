/*
 * Check boxes and radios: the mark is the skin's height or 14 scaled pixels, with the text after
 * the mark and a gap. A click toggles a square box, or checks a round one and unchecks its radio
 * siblings.
 */
#include "platform/ui/controls/SCheckBox.h"

#include <algorithm>

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {
namespace {
constexpr int kMarkSize = 14;  // at 100 percent, when there is no skin
// Space between mark and text at 100 percent, scaled like the mark.
constexpr int kGap = 6;
}  // namespace

SCheckBox::SCheckBox() { SetAttribute(L"valign", L"middle"); }

AttrResult SCheckBox::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"checked")) {
    SetCheck(ParseBool(value));
    return AttrResult::Ok;
  }
  if (IEquals(name, L"group") || IEquals(name, L"focusSkin")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

void SCheckBox::OnLButtonUp(Point pt, unsigned) {
  bool click = (GetState() & kStatePushed) && GetWindowRect().Contains(pt);
  ModifyState(0, kStatePushed);
  if (!click) return;
  if (IsRound()) {
    // One radio of a parent is set at a time.
    if (SWindow* parent = GetParent()) {
      for (const auto& c : parent->Children()) {
        // Only siblings that are SRadioBox are cleared; other children of the parent keep their
        // state.
        if (c.get() != this && dynamic_cast<SRadioBox*>(c.get())) c->SetCheck(false);
      }
    }
    SetCheck(true);
  } else {
    SetCheck(!IsChecked());
  }
  FireCommand();
}

int SCheckBox::MarkSize() const {
  if (SkinPtr skin = GetSkin()) {
    Size s = skin->GetSkinSize();
    if (s.cy > 0) return s.cy;
  }
  return ScalePx(kMarkSize);
}

Rect SCheckBox::GetTextRect() const {
  Rect c = GetContentRect();
  // Clamped to the right edge so the rectangle never inverts. Example: content 10..40, mark 14,
  // gap 6 gives left 30.
  c.left = std::min(c.right, c.left + MarkSize() + ScalePx(kGap));
  return c;
}

Size SCheckBox::MeasureContent(int widthHint) {
  int mark = MarkSize();
  Size text = GetWindowText().empty() ? Size{} : Canvas::MeasureText(GetWindowText(), GetFont(), GetScale(), false);
  int gap = GetWindowText().empty() ? 0 : ScalePx(kGap);
  (void)widthHint;
  // Example: mark 14 and a 50 x 16 text give 70 x 16; without text the gap is dropped, giving 14 x
  // 14.
  return {mark + gap + text.cx, std::max(mark, text.cy)};
}

void SCheckBox::OnPaint(Canvas& canvas) {
  Rect c = GetContentRect();
  int mark = MarkSize();
  Rect box{c.left, c.top + (c.Height() - mark) / 2, c.left + mark, c.top + (c.Height() - mark) / 2 + mark};
  int state = GetSkinState();
  if (SkinPtr skin = GetSkin()) {
    // A skin with at least 8 states keeps the checked images after the 4 unchecked ones, so
    // checked uses state + 4.
    skin->Draw(canvas, box, IsChecked() && skin->StateCount() >= 8 ? state + 4 : state);
  } else {
    Color frame = IsDisabled(true) ? Color{0xC8, 0xC8, 0xC8, 255} : Color{0x01, 0x7F, 0xFF, 255};
    if (IsRound()) {
      canvas.FillEllipse(box, frame);
      // The white inset leaves a 1-pixel ring; a checked radio adds a dot inset by a quarter of
      // the mark.
      canvas.FillEllipse(box.Deflated({1, 1, 1, 1}), Color{255, 255, 255, 255});
      if (IsChecked()) {
        int inset = mark / 4;
        canvas.FillEllipse(box.Deflated({inset, inset, inset, inset}), frame);
      }
    } else {
      if (IsChecked()) {
        canvas.FillRoundRect(box, 2, frame);
        // The tick is drawn on a 14-unit grid scaled to the mark; save and restore keep its colour
        // and line width out of later drawing.
        double s = mark / 14.0;
        cairo_t* cr = canvas.Cairo();
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2 * s);
        cairo_move_to(cr, box.left + 3 * s, box.top + 7 * s);
        cairo_line_to(cr, box.left + 6 * s, box.top + 10 * s);
        cairo_line_to(cr, box.left + 11 * s, box.top + 4 * s);
        cairo_stroke(cr);
        cairo_restore(cr);
      } else {
        canvas.StrokeRoundRect(box, 2, 1, frame);
      }
    }
  }
  if (!GetWindowText().empty()) {
    canvas.DrawText(GetWindowText(), GetTextRect(), GetFont(), GetScale(), GetTextColor(state), GetTextFormat());
  }
}

}  // namespace tw::ui
