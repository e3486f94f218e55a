#pragma once
// A layout as plain data: what the XML says, with the file and line of every
// element, before any element object exists. Elements are built from it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::ui {

struct LayoutAttr {
  std::wstring name;
  std::wstring value;
};

struct LayoutNode {
  std::wstring tag;
  std::vector<LayoutAttr> attrs;
  std::wstring text;  // the element's own character data, trimmed
  std::vector<LayoutNode> children;
  std::wstring file;
  int line = 0;

  // Attribute by name, compared without case.
  const std::wstring* Attr(std::wstring_view name) const;
  // First child with the tag, compared without case.
  const LayoutNode* Child(std::wstring_view childTag) const;
  // "file:line" for messages.
  std::wstring Where() const;
};

}  // namespace tw::ui
