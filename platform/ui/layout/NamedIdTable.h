#pragma once
// The element name table: rows {name, id} sorted by name. An element that
// has a name and no id takes its id from the installed table.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout/LayoutNode.h"

namespace tw::ui {

struct NamedId {
  std::wstring name;
  int id = 0;
};

class NamedIdTable {
 public:
  // Rows may come unsorted; they are sorted here. Later duplicates are dropped.
  void Install(std::vector<NamedId> rows);
  std::optional<int> Find(std::wstring_view name) const;
  size_t Size() const { return rows_.size(); }
  const std::vector<NamedId>& Rows() const { return rows_; }

  // Every "name" in the layouts, numbered from `firstId` in name order.
  static std::vector<NamedId> Compile(const std::vector<LayoutNode>& layouts, int firstId);

 private:
  std::vector<NamedId> rows_;
};

}  // namespace tw::ui
