/*
 * Holds the per-column data shared by both headers: attribute values, plus weight and unscaled
 * base-width tables indexed by a column's original index. The tables grow with zeros as columns
 * appear. ReadItems fills them from layout items, and CoverAllItems later adds columns created by
 * code. Divider drawing trims a pixel from a column's edge and paints the divider skin in that
 * pixel.
 */
#include "app/ui/controls/header/HeaderColumns.h"

#include "app/ui/controls/AttrValues.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

using ui::AttrResult;
using ui::IEquals;

AttrResult HeaderColumns::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"matchParent")) return TakeInt(value, matchParent_);
  if (IEquals(name, L"dividerSkin")) return TakeText(value, dividerSkin_);
  if (IEquals(name, L"dividerRight")) {
    dividerRight_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  return AttrResult::Unknown;
}

// Returns false for any node other than "items". Each item's width defaults to 50 and its weight
// to 0. A "text" attribute replaces the node's text before translation.
bool HeaderColumns::ReadItems(ui::SHeaderCtrl& header, const ui::LayoutNode& node, bool weightFromWidth) {
  if (!IEquals(node.tag, L"items")) return false;
  ui::UiApp* app = ui::UiApp::Current();
  for (const auto& item : node.children) {
    auto intAttr = [&](const wchar_t* name, int fallback) {
      const std::wstring* v = item.Attr(name);
      return v ? ui::ParseInt(*v).value_or(fallback) : fallback;
    };
    // A negative width would make the columns overlap: it counts as 0.
    int width = std::max(0, intAttr(L"width", 50));
    int weight = std::max(0, weightFromWidth ? width : intAttr(L"weight", 0));
    std::wstring text = item.text;
    if (const std::wstring* t = item.Attr(L"text")) text = *t;
    if (app) text = app->Tr(text, header.GetTranslationContext());
    int index = header.InsertItem(-1, std::move(text), width, intAttr(L"sortFlag", 0),
                                  static_cast<unsigned>(intAttr(L"userData", 0)));
    // The tables are indexed by original index, so they grow to reach it; any gap is filled with
    // 0.
    int original = header.GetItem(index).originalIndex;
    if (static_cast<int>(weights_.size()) <= original) {
      weights_.resize(original + 1, 0);
      baseWidths_.resize(original + 1, 0);
    }
    weights_[original] = weight;
    baseWidths_[original] = width;
  }
  return true;
}

// Only columns whose original index lies past the tables get an entry, with weight 0 and their
// width100 as base; columns already covered keep their values.
void HeaderColumns::CoverAllItems(const ui::SHeaderCtrl& header) {
  for (int i = 0; i < header.GetItemCount(); ++i) {
    int original = header.GetItem(i).originalIndex;
    if (original < static_cast<int>(weights_.size())) continue;
    weights_.resize(original + 1, 0);
    baseWidths_.resize(original + 1, 0);
    baseWidths_[original] = header.GetItem(i).width100;
  }
}

int HeaderColumns::Weight(int original) const {
  return original >= 0 && original < static_cast<int>(weights_.size()) ? weights_[original] : 0;
}

int HeaderColumns::BaseWidth(int original) const {
  return original >= 0 && original < static_cast<int>(baseWidths_.size()) ? baseWidths_[original] : 0;
}

void HeaderColumns::SetBaseWidth(int original, int width100) {
  if (original >= 0 && original < static_cast<int>(baseWidths_.size())) baseWidths_[original] = width100;
}

int HeaderColumns::SumBaseWidths() const {
  int sum = 0;
  for (int w : baseWidths_) sum += w;
  return sum;
}

ui::Rect HeaderColumns::ColumnRect(const ui::SHeaderCtrl& header, const ui::Rect& rect, int index) const {
  ui::Rect left = rect;
  if (!header.GetSkinByName(dividerSkin_)) return left;
  // Every column but the first gives its leftmost pixel to a divider. The last column also gives
  // its rightmost pixel when dividerRight_ is set. An empty rect is left as it is, and without the
  // divider skin the rect never changes.
  if (index > 0 && left.Width() > 0) left.left += 1;
  if (dividerRight_ && index == header.GetItemCount() - 1 && left.Width() > 0) left.right -= 1;
  return left;
}

ui::Rect HeaderColumns::DrawDividers(const ui::SHeaderCtrl& header, ui::Canvas& canvas, const ui::Rect& rect,
                                     int index, int state) const {
  const ui::Rect left = ColumnRect(header, rect, index);
  ui::SkinPtr skin = header.GetSkinByName(dividerSkin_);
  if (!skin) return left;
  // A divider is painted only where ColumnRect trimmed a pixel.
  if (left.left > rect.left) skin->Draw(canvas, {rect.left, rect.top, rect.left + 1, rect.bottom}, state);
  if (left.right < rect.right) skin->Draw(canvas, {rect.right - 1, rect.top, rect.right, rect.bottom}, state);
  return left;
}

}  // namespace tw::ui
