/*
 * Keeps a map of named colours whose names compare ignoring case. Load fills it from a node, Find
 * looks a name up, and Parse turns "@color/name" into a lookup and any other text into a colour
 * literal.
 */
#include "platform/ui/paint/ColorTable.h"

#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

// An attribute or child whose value is not a colour literal is skipped and not counted. A later
// entry with the same name replaces the earlier one.
int ColorTable::Load(const LayoutNode& node) {
  int count = 0;
  for (const auto& a : node.attrs) {
    if (auto c = ParseColorLiteral(a.value)) {
      colors_[a.name] = *c;
      ++count;
    }
  }
  for (const auto& child : node.children) {
    const std::wstring* name = child.Attr(L"name");
    const std::wstring* value = child.Attr(L"value");
    if (!name || !value) continue;
    if (auto c = ParseColorLiteral(*value)) {
      colors_[*name] = *c;
      ++count;
    }
  }
  return count;
}

std::optional<Color> ColorTable::Find(std::wstring_view name) const {
  auto it = colors_.find(name);
  if (it == colors_.end()) return std::nullopt;
  return it->second;
}

std::optional<Color> ColorTable::Parse(std::wstring_view text) const {
  auto t = TrimView(text);
  constexpr std::wstring_view kPrefix = L"@color/";
  // The prefix matches ignoring case and must be followed by at least one character, so "@color/"
  // alone goes to ParseColorLiteral.
  if (t.size() > kPrefix.size() && IEquals(t.substr(0, kPrefix.size()), kPrefix)) return Find(t.substr(kPrefix.size()));
  return ParseColorLiteral(t);
}

}  // namespace tw::ui
