#pragma once
// Turns layout XML into a LayoutNode tree. A pure function: no element,
// window or resource is touched, so parsing is testable on its own.
#include <string>
#include <string_view>
#include <variant>

#include "platform/ui/layout/LayoutNode.h"

namespace tw::ui {

struct LayoutError {
  std::wstring file;
  int line = 0;
  std::wstring message;
  std::wstring Text() const;
};

using LayoutParseResult = std::variant<LayoutNode, LayoutError>;

// `xml` is UTF-8; `file` names the source in nodes and errors. The result's
// node is the document element.
LayoutParseResult ParseLayout(std::string_view xml, std::wstring_view file);

}  // namespace tw::ui
