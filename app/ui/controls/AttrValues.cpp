/*
 * Turns attribute text into ints, dimensions, colours and strings. Each optional overload first
 * parses into a local value, so a refused value leaves both the plain target and the optional
 * target untouched.
 */
#include "app/ui/controls/AttrValues.h"

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

using ui::AttrResult;

AttrResult TakeInt(std::wstring_view value, int& out) {
  auto v = ui::ParseInt(value);
  if (!v) return AttrResult::Refused;
  out = *v;
  return AttrResult::Ok;
}

AttrResult TakeDim(std::wstring_view value, ui::Dim& out) {
  auto d = ui::ParseDim(value);
  if (!d) return AttrResult::Refused;
  out = *d;
  return AttrResult::Ok;
}

AttrResult TakeDim(std::wstring_view value, std::optional<ui::Dim>& out) {
  ui::Dim d;
  if (TakeDim(value, d) != AttrResult::Ok) return AttrResult::Refused;
  out = d;
  return AttrResult::Ok;
}

AttrResult TakeColor(std::wstring_view value, ui::Color& out) {
  if (value.empty()) return AttrResult::Refused;
  ui::UiApp* app = ui::UiApp::Current();
  // With a running UiApp, the value is looked up through its colour table. Without one, only
  // literals are parsed, so a name known only to the table is refused.
  auto c = app ? app->Colors().Parse(value) : ui::ParseColorLiteral(value);
  if (!c) return AttrResult::Refused;
  out = *c;
  return AttrResult::Ok;
}

AttrResult TakeColor(std::wstring_view value, std::optional<ui::Color>& out) {
  ui::Color c;
  if (TakeColor(value, c) != AttrResult::Ok) return AttrResult::Refused;
  out = c;
  return AttrResult::Ok;
}

AttrResult TakeText(std::wstring_view value, std::wstring& out) {
  // Any text is taken as it stands, including empty text; this setter never refuses.
  out = std::wstring(value);
  return AttrResult::Ok;
}

}  // namespace tw::ui
