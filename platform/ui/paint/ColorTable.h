#pragma once
// Named colours of the global colour table. Attributes refer to them as
// "@color/name"; anything else is a colour literal.
#include <map>
#include <optional>
#include <string>

#include "platform/ui/layout/LayoutNode.h"
#include "platform/ui/text/UiText.h"
#include "platform/ui/UiTypes.h"

namespace tw::ui {

class ColorTable {
 public:
  // A "color" node: each attribute is one name and value, and so is each
  // child with "name" and "value". Returns how many were taken.
  int Load(const LayoutNode& node);
  void Set(std::wstring name, Color c) { colors_[std::move(name)] = c; }
  std::optional<Color> Find(std::wstring_view name) const;
  // "@color/name" through the table, else a literal.
  std::optional<Color> Parse(std::wstring_view text) const;

 private:
  std::map<std::wstring, Color, ILessCmp> colors_;
};

}  // namespace tw::ui
