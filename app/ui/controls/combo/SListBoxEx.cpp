/*
 * Extends the toolkit list box with item styling driven by attributes. Each row is padded, then
 * given a second colour on odd rows and a selected or hover background from a skin or a colour.
 * After that comes an image from the check, radio or icon skin chosen by imageType, then
 * single-line text. OnPaint clips the whole list to the padded client area, rounded when "round"
 * is set, around the base painting. MeasureContent reports a size from the same image, offset and
 * text metrics.
 */
#include "app/ui/controls/combo/SListBoxEx.h"

#include "app/ui/controls/AttrValues.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

using ui::AttrResult;
using ui::IEquals;
using ui::Rect;

ui::SkinPtr SListBoxEx::GetImageSkin() const {
  switch (imageType_) {
    case kCheck: return GetSkinByName(checkSkin_);
    case kRadio: return GetSkinByName(radioSkin_);
    // kIcon, and any other value, uses iconSkin.
    default: return GetSkinByName(iconSkin_);
  }
}

AttrResult SListBoxEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto skin = [&](std::wstring& out) { return TakeText(value, out); };
  auto dim = [&](std::optional<ui::Dim>& out) { return TakeDim(value, out); };
  // Colours the base list box also knows: kept here and passed on.
  auto color = [&](std::optional<ui::Color>& out, bool passOn) {
    // A refused parse stores nothing and reaches neither this list nor the base. With passOn, the
    // base's answer is what the caller gets.
    if (TakeColor(value, out) != AttrResult::Ok) return AttrResult::Refused;
    return passOn ? SListBox::OnAttribute(name, value) : AttrResult::Ok;
  };
  if (IEquals(name, L"imageType")) {
    // The names are compared exactly.
    if (value == L"icon") imageType_ = kIcon;
    else if (value == L"check") imageType_ = kCheck;
    else if (value == L"radio") imageType_ = kRadio;
    else return AttrResult::Refused;
    Invalidate();
    return AttrResult::Ok;
  }
  if (IEquals(name, L"checkSkin")) return skin(checkSkin_);
  if (IEquals(name, L"radioSkin")) return skin(radioSkin_);
  if (IEquals(name, L"iconSkin")) return skin(iconSkin_);
  if (IEquals(name, L"itemSkin")) return skin(itemSkin_);
  if (IEquals(name, L"itemPadding")) {
    auto parts = ui::SplitList(value);
    // The value needs exactly four parts, each parsed as a dimension. One bad part refuses the
    // whole value and keeps the old padding.
    if (parts.size() != 4) return AttrResult::Refused;
    ui::Dim dims[4];
    for (int i = 0; i < 4; ++i) {
      auto d = ui::ParseDim(parts[i]);
      if (!d) return AttrResult::Refused;
      dims[i] = *d;
    }
    std::copy(std::begin(dims), std::end(dims), itemPadding_);
    return AttrResult::Ok;
  }
  // interval and round are plain Dims. The offset attributes below stay unset until they are
  // given.
  if (IEquals(name, L"interval")) return TakeDim(value, interval_);
  if (IEquals(name, L"round")) return TakeDim(value, round_);
  if (IEquals(name, L"icon-x")) return dim(iconX_);
  if (IEquals(name, L"icon-y")) return dim(iconY_);
  if (IEquals(name, L"text-x")) return dim(textX_);
  if (IEquals(name, L"text-y")) return dim(textY_);
  if (IEquals(name, L"colorItemBkgnd2")) return color(colorBkgnd2_, false);
  if (IEquals(name, L"colorSelBkgnd") || IEquals(name, L"colorItemSelBkgnd")) return color(colorSelBkgnd_, true);
  if (IEquals(name, L"colorHoverBkgnd") || IEquals(name, L"colorItemHoverBkgnd")) return color(colorHoverBkgnd_, true);
  if (IEquals(name, L"colorSelText")) return color(colorSelText_, true);
  // This is accepted and otherwise ignored here; the combo sets it on every list it builds from
  // "listStyle".
  if (IEquals(name, L"hotTrack")) return AttrResult::Ok;
  return SListBox::OnAttribute(name, value);
}

ui::Size SListBoxEx::MeasureContent(int) {
  int image = 0;
  if (ui::SkinPtr s = GetImageSkin()) image = s->GetSkinSize().cx;
  // Negative offsets count as 0 when measuring.
  int iconX = iconX_ ? std::max(0, iconX_->ToPixels(GetScale())) : 0;
  int textX = textX_ ? std::max(0, textX_->ToPixels(GetScale())) : 0;
  // The longest text in characters decides, as the list always measured it.
  std::wstring longest;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetText(i).size() > longest.size()) longest = GetText(i);
  }
  int text = longest.empty() ? 0 : ui::Canvas::MeasureText(longest, GetFont(), GetScale(), false).cx;
  int n = GetCount();
  int height = GetItemHeight() * n + (n > 1 ? GetIntervalPx() * (n - 1) : 0);
  // Example: a 16 px image, icon-x 4, text-x 8 and a longest text 60 px wide give a width of 88.
  // Three items 20 px high with interval 2 give a height of 64.
  return {image + iconX + textX + text, height};
}

void SListBoxEx::OnPaint(ui::Canvas& canvas) {
  canvas.Save();
  Rect clip = GetClientRect().Deflated(GetPaddingPx());
  int radius = round_.ToPixels(GetScale());
  // The radius is in scaled pixels; 0 or less gives a square clip.
  if (radius > 0) canvas.ClipRoundRect(clip, radius);
  else canvas.ClipRect(clip);
  // The clip covers everything the base draws, and Restore removes it afterwards.
  SListBox::OnPaint(canvas);
  canvas.Restore();
}

void SListBoxEx::DrawItem(ui::Canvas& canvas, int index, const Rect& row, bool selected, bool hover) {
  int s = GetScale();
  Rect rect = row.Deflated({itemPadding_[0].ToPixels(s), itemPadding_[1].ToPixels(s), itemPadding_[2].ToPixels(s),
                            itemPadding_[3].ToPixels(s)});
  ui::SkinPtr itemSkin = GetSkinByName(itemSkin_);
  // Odd rows (1, 3, …) get the second background first. A selected or hover background is drawn
  // over it.
  if (index % 2 == 1 && colorBkgnd2_) canvas.FillRect(rect, *colorBkgnd2_);
  ui::Color text = GetTextColor(0);
  if (selected) {
    if (itemSkin) itemSkin->Draw(canvas, rect, 2);
    else if (colorSelBkgnd_) canvas.FillRect(rect, *colorSelBkgnd_);
    else canvas.FillRect(rect, ui::Color{0xE3, 0xEE, 0xFF, 255});
    if (colorSelText_) text = *colorSelText_;
  } else if (hover) {
    if (itemSkin) itemSkin->Draw(canvas, rect, 1);
    else if (colorHoverBkgnd_) canvas.FillRect(rect, *colorHoverBkgnd_);
    // colorSelText also colours the text of the hovered row.
    if (colorSelText_) text = *colorSelText_;
  } else if (itemSkin) {
    itemSkin->Draw(canvas, rect, 0);
  }
  int imageRight = rect.left;
  ui::SkinPtr image = GetImageSkin();
  int icon = GetItemIcon(index);
  // An item whose icon is -1 gets no image, and its text starts at the row's padded left edge.
  if (image && icon != -1) {
    ui::Size sz = image->GetSkinSize();
    int x = rect.left + (iconX_ ? iconX_->ToPixels(s) : 0);
    int y = iconY_ ? rect.top + iconY_->ToPixels(s) : rect.top + (rect.Height() - sz.cy) / 2;
    // With kIcon, the item's icon number chooses the skin frame. Check and radio skins use 2 when
    // selected, 1 on hover and 0 otherwise.
    int state = imageType_ == kIcon ? icon : selected ? 2 : hover ? 1 : 0;
    image->Draw(canvas, {x, y, x + sz.cx, y + sz.cy}, state);
    imageRight = x + sz.cx;
  }
  // When text-x is set, it is measured from the row's left edge, not from the image.
  Rect textRect{textX_ ? rect.left + textX_->ToPixels(s) : imageRight, rect.top, rect.right, rect.bottom};
  if (textY_) textRect.top = rect.top + textY_->ToPixels(s);
  ui::TextFormat f = GetTextFormat();
  f.multiLine = false;
  // A text-y value pins the text to the top at that offset; without it, the text is centred in the
  // row.
  f.valign = textY_ ? ui::VAlign::Top : ui::VAlign::Middle;
  canvas.DrawText(GetText(index), textRect, GetFont(), s, text, f);
}

}  // namespace tw::ui
