/*
 * The combo builds a default "listboxEx" in its constructor and may replace it with one made from
 * a "listStyle" layout child. Each replacement hooks the new list's change event again, so
 * EventCBSelChanging keeps firing. Attributes arrive before items, so a "curSel" beyond the
 * current count waits in pendingSel_ until OnInitFinished. GetDropDownHeight and
 * AdjustDropDownRect size and place the open list from item metrics and the offset and width
 * attributes. OnPaint draws the closed box: the selected item's icon and text, then a button skin
 * or a drawn chevron.
 */
#include "app/ui/controls/combo/SComboBoxEx.h"

#include "app/ui/controls/AttrValues.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

using ui::AttrResult;
using ui::IEquals;
using ui::Rect;

namespace {
// Every list made from "listStyle" gets this ID.
constexpr int kDropDownListId = -200;
}

SComboBoxEx::SComboBoxEx() {
  // Until the layout names its list class, the list is a "listboxEx".
  auto list = std::make_unique<SListBoxEx>();
  // Without a current app, the default list gets no class entry.
  if (ui::UiApp* app = App()) list->SetClassEntry(app->Factory().Find(L"listboxEx"));
  listEx_ = list.get();
  ReplaceListBox(std::move(list));
  // The subscription belongs to the list just installed. Every ReplaceListBox must be followed by
  // this call, or the new list's changes raise no EventCBSelChanging.
  HookListEvents();
}

void SComboBoxEx::HookListEvents() {
  // After the combo's own handling of the list's change: the second event.
  GetListBox()->SubscribeEvent(ui::kEvtLBSelChanged, [this](ui::EventArgs& e) {
    auto& changed = static_cast<ui::EventLBSelChanged&>(e);
    EventCBSelChanging evt;
    evt.newSel = changed.newSel;
    evt.oldSel = changed.oldSel;
    FireEvent(evt);
    return true;
  });
}

AttrResult SComboBoxEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  // For the dimensions that move the layout, the box is invalidated even when the value is
  // refused.
  auto dim = [&](ui::Dim& out, bool relayout) {
    AttrResult r = TakeDim(value, out);
    if (relayout) Invalidate();
    return r;
  };
  if (IEquals(name, L"dropDwonWrapContent")) {
    wrapContent_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"canWheel")) {
    canWheel_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"dropDwonOffsetX")) return dim(offsetX_, false);
  if (IEquals(name, L"dropDwonOffsetY")) return dim(offsetY_, false);
  if (IEquals(name, L"dropDwonMinWidth")) return dim(minWidth_, false);
  if (IEquals(name, L"x-offset")) return dim(xOffset_, true);
  if (IEquals(name, L"y-offset")) return dim(yOffset_, true);
  if (IEquals(name, L"spacing")) return dim(spacing_, true);
  if (IEquals(name, L"btnSkin")) return TakeText(value, btnSkin_);
  if (IEquals(name, L"dropHeight")) return dim(dropHeight_, false);
  if (IEquals(name, L"curSel")) {
    // Items come after the attributes: the selection waits for them.
    auto v = ui::ParseInt(value);
    // For example, curSel="2" with no items yet is stored and not applied. Once three items exist,
    // OnInitFinished selects index 2. A value of -1 is below any count, so it applies at once.
    if (!v || *v < -1) return AttrResult::Refused;
    pendingSel_ = *v;
    if (*v < GetCount()) SetCurSel(*v);
    return AttrResult::Ok;
  }
  return SComboBase::OnAttribute(name, value);
}

bool SComboBoxEx::InitChildNode(const ui::LayoutNode& node) {
  ui::UiApp* app = App();
  if (IEquals(node.tag, L"listStyle")) {
    ui::LayoutNode style = node;
    std::wstring cls = L"listboxEx";
    // The "wndclass" attribute is removed from the copy so that it only chooses the class and is
    // never applied to the list. If it appears twice, the last one wins.
    std::erase_if(style.attrs, [&](const ui::LayoutAttr& a) {
      if (!IEquals(a.name, L"wndclass")) return false;
      cls = a.value;
      return true;
    });
    std::unique_ptr<ui::SWindow> made = app ? app->Factory().CreateWindow(cls) : nullptr;
    auto* list = dynamic_cast<SListBoxEx*>(made.get());
    // If either check fails, the error is reported and the node still counts as handled. The list
    // already installed stays in place.
    if (!list || !made->IsClass(L"listboxEx")) {
      if (app) app->ReportError({node.file, node.line, L"listStyle class \"" + cls + L"\" is no listboxEx"});
      return true;
    }
    // Ownership moves to a typed pointer; made gives up the object without deleting it, so it is
    // freed only once.
    made.release();
    std::unique_ptr<SListBoxEx> owned(list);
    owned->SetScale(GetScale());
    owned->InitFromNode(style);
    // These are set after InitFromNode, so they override any value the style gave.
    owned->SetAttribute(L"pos", L"0,0,-0,-0");
    owned->SetAttribute(L"hotTrack", L"1");
    owned->SetID(kDropDownListId);
    listEx_ = owned.get();
    ReplaceListBox(std::move(owned));
    HookListEvents();
    return true;
  }
  if (IEquals(node.tag, L"items")) {
    for (const auto& item : node.children) {
      std::wstring text = item.text;
      // A "text" attribute takes precedence over the node's text. Either one goes through the
      // app's translation in the combo's context.
      if (const std::wstring* t = item.Attr(L"text")) text = *t;
      if (app) text = app->Tr(text, GetTranslationContext());
      auto intAttr = [&](const wchar_t* n) {
        const std::wstring* v = item.Attr(n);
        // A missing or unparsable "data" or "icon" gives 0.
        return v ? ui::ParseInt(*v).value_or(0) : 0;
      };
      int index = AddString(std::move(text), intAttr(L"data"));
      GetListBox()->SetItemIcon(index, intAttr(L"icon"));
    }
    return true;
  }
  return SComboBase::InitChildNode(node);
}

void SComboBoxEx::OnInitFinished() {
  // This applies a curSel kept from the attributes once the items exist. The value -1 is skipped,
  // as is an index that is still out of range.
  if (pendingSel_ && *pendingSel_ != -1 && *pendingSel_ < GetCount()) SetCurSel(*pendingSel_);
}

int SComboBoxEx::GetDropDownHeight() {
  int height = dropHeight_.ToPixels(GetScale());
  // With no items, the height is dropHeight in pixels, never below 0; the default of -1 gives 0.
  if (GetCount() == 0) return std::max(0, height);
  ui::SListBox* list = GetListBox();
  Rect margin = list->GetMarginPx();
  int n = GetCount();
  int interval = listEx_ ? std::max(0, listEx_->GetIntervalPx()) : 0;
  // Example: 5 items of 24 px with interval 2 and margins of 4 and 4 give 120 + 8 + 8 = 136 px. A
  // dropHeight of 100 px caps this at 100; a dropHeight of 0 or less leaves 136.
  int content = list->GetItemHeight() * n + interval * (n - 1) + margin.top + margin.bottom;
  return height > 0 ? std::min(content, height) : content;
}

void SComboBoxEx::AdjustDropDownRect(Rect& r, bool downward) {
  int s = GetScale();
  ui::SListBox* list = GetListBox();
  // These steps only widen the list. A list narrower than its content, or than dropDwonMinWidth,
  // grows to the right and never shrinks.
  if (wrapContent_) {
    int want = list->GetDesiredSize(-1, -1).cx;
    if (r.Width() < want) r.right = r.left + want;
  }
  int minWidth = minWidth_.ToPixels(s);
  if (minWidth > 0 && r.Width() < minWidth) r.right = r.left + minWidth;
  Rect margin = list->GetMarginPx();
  // The list's left and right margins are added outside the width computed above.
  r.left -= margin.left;
  r.right += margin.right;
  int dy = offsetY_.ToPixels(s);
  // The Y offset is negated when the list opens upward, so a positive value always moves the list
  // away from the box.
  r = r.Offset(offsetX_.ToPixels(s), downward ? dy : -dy);
}

bool SComboBoxEx::OnMouseWheel(ui::Point, int delta) {
  // Without "canWheel" the wheel does nothing here, and scrolls nothing else.
  if (!canWheel_ || IsDropped() || GetCount() == 0) return true;
  // Wheel up selects the previous item and wheel down the next, clamped to the list. With no
  // selection (-1), either direction selects index 0.
  int next = std::clamp(GetCurSel() + (delta > 0 ? -1 : 1), 0, GetCount() - 1);
  if (next != GetCurSel()) SetCurSel(next);
  return true;
}

void SComboBoxEx::OnPaint(ui::Canvas& canvas) {
  DrawBackground(canvas);
  int s = GetScale();
  Rect c = GetContentRect();
  // The button is 20 scaled pixels wide unless its skin has a width of its own.
  int button = ScalePx(20);
  ui::SkinPtr btn = GetSkinByName(btnSkin_);
  if (btn && btn->GetSkinSize().cx > 0) button = btn->GetSkinSize().cx;
  int sel = GetCurSel();
  if (sel >= 0) {
    int textLeft = c.left;
    ui::SkinPtr icons = listEx_ ? listEx_->GetIconSkin() : nullptr;
    int icon = GetListBox()->GetItemIcon(sel);
    if (icons && icon != -1) {
      ui::Size sz = icons->GetSkinSize();
      int y = c.top + (c.Height() - sz.cy) / 2;
      icons->Draw(canvas, {c.left, y, c.left + sz.cx, y + sz.cy}, icon);
      textLeft += sz.cx;
    }
    // The text starts after the icon, shifted by x-offset and y-offset, and stops spacing pixels
    // before the button. Text that overflows ends with an ellipsis.
    Rect text{textLeft + xOffset_.ToPixels(s), c.top + yOffset_.ToPixels(s), c.right - button - spacing_.ToPixels(s),
              c.bottom};
    ui::TextFormat f = GetTextFormat();
    f.ellipsis = true;
    canvas.DrawText(GetLBText(sel), text, GetFont(), s, GetTextColor(GetSkinState()), f);
  }
  Rect btnRect{c.right - button, c.top, c.right, c.bottom};
  if (btn) {
    ui::Size sz = btn->GetSkinSize();
    // A skin with a height is centred vertically; otherwise it fills the content height.
    if (sz.cy > 0) btnRect = {c.right - button, c.top + (c.Height() - sz.cy) / 2, c.right, c.top + (c.Height() + sz.cy) / 2};
    // Skin states are checked in this order: 3 disabled, 2 dropped, 1 hover, 0 otherwise.
    int state = IsDisabled(true) ? 3 : IsDropped() ? 2 : (GetState() & ui::kStateHover) ? 1 : 0;
    btn->Draw(canvas, btnRect, state);
    return;
  }
  double cx = (btnRect.left + btnRect.right) / 2.0, cy = (c.top + c.bottom) / 2.0, a = ScalePx(4);
  ui::Color col = GetTextColor(GetSkinState());
  canvas.DrawLine({static_cast<int>(cx - a), static_cast<int>(cy - a / 2)}, {static_cast<int>(cx), static_cast<int>(cy + a / 2)},
                  1.5, col);
  canvas.DrawLine({static_cast<int>(cx), static_cast<int>(cy + a / 2)}, {static_cast<int>(cx + a), static_cast<int>(cy - a / 2)},
                  1.5, col);
}

}  // namespace tw::ui
