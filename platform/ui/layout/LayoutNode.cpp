/*
 * Lookups on a parsed layout tree: attribute and child searches return the first match, compared
 * without case, or null, and Where formats the source position.
 */
#include "platform/ui/layout/LayoutNode.h"

#include "platform/ui/text/UiText.h"

namespace tw::ui {

const std::wstring* LayoutNode::Attr(std::wstring_view name) const {
  for (const auto& a : attrs) {
    if (IEquals(a.name, name)) return &a.value;
  }
  return nullptr;
}

const LayoutNode* LayoutNode::Child(std::wstring_view childTag) const {
  for (const auto& c : children) {
    if (IEquals(c.tag, childTag)) return &c;
  }
  return nullptr;
}

std::wstring LayoutNode::Where() const { return file + L":" + std::to_wstring(line); }

}  // namespace tw::ui
