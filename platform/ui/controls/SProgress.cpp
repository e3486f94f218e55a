/*
 * A bar that clamps its value into the range min to max. It draws a background skin over the
 * client rect, then a position skin over the left share reached by the value, with an optional
 * percentage centred on top. SetRange refuses a maximum below the minimum and reclamps the value.
 */
#include "platform/ui/controls/SProgress.h"

#include <algorithm>

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

void SProgress::SetValue(int value) {
  value_ = std::clamp(value, min_, max_);
  Invalidate();
}

void SProgress::SetRange(int min, int max) {
  if (max < min) return;
  min_ = min;
  max_ = max;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

AttrResult SProgress::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto integer = [&](int& out) {
    auto v = ParseInt(value);
    if (!v) return AttrResult::Refused;
    out = *v;
    return AttrResult::Ok;
  };
  if (IEquals(name, L"bkgndSkin")) {
    bkgndSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"posSkin")) {
    posSkin_ = std::wstring(value);
    Invalidate();
    return AttrResult::Ok;
  }
  if (IEquals(name, L"min")) return integer(min_);
  if (IEquals(name, L"max")) return integer(max_);
  if (IEquals(name, L"value")) {
    AttrResult r = integer(value_);
    // Reapplied through SetValue so that the parsed value is clamped into the current range.
    if (r == AttrResult::Ok) SetValue(value_);
    return r;
  }
  if (IEquals(name, L"showPercent")) {
    showPercent_ = ParseBool(value);
    return AttrResult::Ok;
  }
  // Accepted so that it is not passed on, but it has no effect.
  if (IEquals(name, L"vertical")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

void SProgress::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  Rect r = GetClientRect();
  if (SkinPtr bk = GetSkinByName(bkgndSkin_)) bk->Draw(canvas, r, 0);
  int span = max_ - min_;
  // Multiplied in 64 bits before dividing. For example, width 200 with range 0 to 50 and value 20
  // fills 200*20/50 = 80 px.
  int width = span > 0 ? static_cast<int>(static_cast<long long>(r.Width()) * (value_ - min_) / span) : 0;
  if (SkinPtr pos = GetSkinByName(posSkin_); pos && width > 0) pos->Draw(canvas, {r.left, r.top, r.left + width, r.bottom}, 0);
  if (showPercent_ && span > 0) {
    TextFormat f;
    f.halign = HAlign::Center;
    canvas.DrawText(std::to_wstring((value_ - min_) * 100 / span) + L"%", r, GetFont(), GetScale(),
                    GetTextColor(0), f);
  }
}

}  // namespace tw::ui
