/*
 * Converts UTF-8 layout XML, read by pugixml, into a LayoutNode tree, giving every node and every
 * parse error a line number. LineIndex records the byte offsets of the line breaks once, and
 * Convert walks the element tree recursively, widening names, values and text.
 */
#include "platform/ui/layout/LayoutParser.h"

#include <pugixml.hpp>

#include <algorithm>

#include "platform/ui/text/UiText.h"

namespace tw::ui {
namespace {

class LineIndex {
 public:
  explicit LineIndex(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') breaks_.push_back(static_cast<ptrdiff_t>(i));
    }
  }
  int LineOf(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    return static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin()) + 1;
  }

 private:
  std::vector<ptrdiff_t> breaks_;
};

void Convert(const pugi::xml_node& in, LayoutNode& out, const LineIndex& lines, std::wstring_view file) {
  out.tag = Widen(in.name());
  out.file = std::wstring(file);
  out.line = lines.LineOf(in.offset_debug());
  for (auto a = in.first_attribute(); a; a = a.next_attribute()) {
    out.attrs.push_back({Widen(a.name()), Widen(a.value())});
  }
  std::wstring text;
  // Character data is gathered from every text and CDATA child, on both sides of child elements,
  // and trimmed once at the end.
  for (auto c = in.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      out.children.emplace_back();
      Convert(c, out.children.back(), lines, file);
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      text += Widen(c.value());
    }
  }
  out.text = std::wstring(TrimView(text));
}

}  // namespace

std::wstring LayoutError::Text() const { return file + L":" + std::to_wstring(line) + L": " + message; }

LayoutParseResult ParseLayout(std::string_view xml, std::wstring_view file) {
  pugi::xml_document doc;
  auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  LineIndex lines(xml);
  if (!result) {
    return LayoutError{std::wstring(file), lines.LineOf(result.offset), Widen(result.description())};
  }
  auto root = doc.document_element();
  if (!root) return LayoutError{std::wstring(file), 1, L"no document element"};
  LayoutNode node;
  Convert(root, node, lines, file);
  return node;
}

}  // namespace tw::ui
