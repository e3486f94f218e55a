/*
 * Gives a list-view row panel a click event and a background drawn according to its state.
 */
#include "app/ui/controls/listview/SItemPanel.h"

#include "app/ui/controls/AttrValues.h"

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

void SItemPanel::FireClick() {
  ui::EventItemPanelClick evt;
  FireEvent(evt);
}

ui::AttrResult SItemPanel::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto color = [&](std::optional<ui::Color>& out) { return TakeColor(value, out); };
  // Row geometry belongs to the view's locator.
  if (ui::IEquals(name, L"itemHeight") || ui::IEquals(name, L"defHeight")) return ui::AttrResult::Ok;
  if (ui::IEquals(name, L"colorHover")) return color(colorHover_);
  if (ui::IEquals(name, L"colorSelected")) return color(colorSelected_);
  return SWindow::OnAttribute(name, value);
}

void SItemPanel::DrawBackground(ui::Canvas& canvas) {
  ui::Rect r = GetWindowRect();
  bool selected = (GetState() & ui::kStateChecked) != 0;
  bool hover = (GetState() & ui::kStateHover) != 0;
  // Selection wins over hover; the color fill goes underneath, and the skin is drawn on top in
  // state 2, 1 or 0.
  if (selected && colorSelected_) canvas.FillRect(r, *colorSelected_);
  else if (hover && colorHover_) canvas.FillRect(r, *colorHover_);
  if (ui::SkinPtr skin = GetSkin()) skin->Draw(canvas, r, selected ? 2 : hover ? 1 : 0);
}

}  // namespace tw::ui
