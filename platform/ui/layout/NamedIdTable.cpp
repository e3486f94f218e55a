/*
 * Keeps the name table sorted so Find can binary search it, comparing names exactly, with case.
 */
#include "platform/ui/layout/NamedIdTable.h"

#include <algorithm>
#include <set>

namespace tw::ui {

void NamedIdTable::Install(std::vector<NamedId> rows) {
  // The stable sort keeps equal names in input order, so unique keeps the first of each and drops
  // the later ones.
  std::stable_sort(rows.begin(), rows.end(), [](const NamedId& a, const NamedId& b) { return a.name < b.name; });
  rows.erase(std::unique(rows.begin(), rows.end(), [](const NamedId& a, const NamedId& b) { return a.name == b.name; }),
             rows.end());
  rows_ = std::move(rows);
}

std::optional<int> NamedIdTable::Find(std::wstring_view name) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), name,
                             [](const NamedId& row, std::wstring_view n) { return row.name < n; });
  if (it == rows_.end() || it->name != name) return std::nullopt;
  return it->id;
}

namespace {
void CollectNames(const LayoutNode& node, std::set<std::wstring>& names) {
  if (const std::wstring* n = node.Attr(L"name"); n && !n->empty()) names.insert(*n);
  for (const auto& c : node.children) CollectNames(c, names);
}
}  // namespace

// The set sorts and merges names: "ok" and "cancel" with firstId 100 give cancel 100 and ok 101.
// Empty names are skipped.
std::vector<NamedId> NamedIdTable::Compile(const std::vector<LayoutNode>& layouts, int firstId) {
  std::set<std::wstring> names;
  for (const auto& l : layouts) CollectNames(l, names);
  std::vector<NamedId> rows;
  int id = firstId;
  for (const auto& n : names) rows.push_back({n, id++});
  return rows;
}

}  // namespace tw::ui
