#pragma once
// Named attribute sets ("classes"). A style node holds "class" children,
// each with a "name" and the attributes it gives; an element's `class`
// attribute applies them before its own attributes.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutNode.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {

class StylePool {
 public:
  // Returns how many classes were taken.
  int Load(const LayoutNode& styleNode);
  void Clear() { classes_.clear(); }
  bool Empty() const { return classes_.empty(); }
  size_t Size() const { return classes_.size(); }
  // The attributes of a class, with the classes it names by its own "class"
  // attribute applied first; nullopt when the pool does not know the name.
  std::optional<std::vector<LayoutAttr>> Find(std::wstring_view name) const;

 private:
  std::optional<std::vector<LayoutAttr>> FindAt(std::wstring_view name, int depth) const;
  std::map<std::wstring, std::vector<LayoutAttr>, ILessCmp> classes_;
};

using StylePoolPtr = std::shared_ptr<StylePool>;

}  // namespace tw::ui
