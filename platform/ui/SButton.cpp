/*
 * Gives buttons centred text by default and stores the "accel" attribute, passing every other
 * attribute on to the base element's table.
 */
#include "platform/ui/SButton.h"

namespace tw::ui {

SButton::SButton() {
  SetAttribute(L"align", L"center");
  SetAttribute(L"valign", L"middle");
}

AttrResult SButton::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"accel")) {
    accel_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"animate")) return AttrResult::Ok;  // hover fades are not drawn
  return SWindow::OnAttribute(name, value);
}

}  // namespace tw::ui
