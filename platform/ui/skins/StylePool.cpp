/*
 * Stores attribute sets by case-insensitive name and expands a set with the sets it names through
 * its own "class" attributes. Load fills the map, and Find starts the recursive FindAt at depth 0.
 */
#include "platform/ui/skins/StylePool.h"

namespace tw::ui {

int StylePool::Load(const LayoutNode& styleNode) {
  int count = 0;
  for (const auto& c : styleNode.children) {
    const std::wstring* name = c.Attr(L"name");
    // Children without a name are skipped. A repeated name replaces the earlier set but is still
    // counted.
    if (!name || name->empty()) continue;
    std::vector<LayoutAttr> attrs;
    for (const auto& a : c.attrs) {
      if (!IEquals(a.name, L"name")) attrs.push_back(a);
    }
    classes_[*name] = std::move(attrs);
    ++count;
  }
  return count;
}

std::optional<std::vector<LayoutAttr>> StylePool::Find(std::wstring_view name) const { return FindAt(name, 0); }

std::optional<std::vector<LayoutAttr>> StylePool::FindAt(std::wstring_view name, int depth) const {
  auto it = classes_.find(name);
  if (it == classes_.end()) return std::nullopt;
  std::vector<LayoutAttr> out;
  // A class may build on another one of the same pool.
  for (const auto& a : it->second) {
    // A class naming itself is skipped, and an unknown base name adds nothing.
    if (IEquals(a.name, L"class") && !IEquals(a.value, name)) {
      if (depth >= 8) continue;  // classes that name each other
      if (auto base = FindAt(a.value, depth + 1)) out.insert(out.end(), base->begin(), base->end());
    }
  }
  // Own attributes follow the bases': a class with class="B" and color="red" yields B's
  // attributes, then color="red".
  for (const auto& a : it->second) {
    if (!IEquals(a.name, L"class")) out.push_back(a);
  }
  return out;
}

}  // namespace tw::ui
