#pragma once
// Attribute setters the controls share: each parses the value into `out`
// and answers Ok, or Refused with `out` unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/layout/AttrTable.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/UiTypes.h"

namespace tw::ui {

ui::AttrResult TakeInt(std::wstring_view value, int& out);
ui::AttrResult TakeDim(std::wstring_view value, ui::Dim& out);
ui::AttrResult TakeDim(std::wstring_view value, std::optional<ui::Dim>& out);
// Literal colours and names of the application's colour table; empty is refused.
ui::AttrResult TakeColor(std::wstring_view value, ui::Color& out);
ui::AttrResult TakeColor(std::wstring_view value, std::optional<ui::Color>& out);
ui::AttrResult TakeText(std::wstring_view value, std::wstring& out);

}  // namespace tw::ui
