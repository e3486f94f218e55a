#pragma once
// Attribute tables: each element or skin class declares its attributes once,
// as rows of a name (compared without case) and a setter that parses the
// value and refuses what it cannot use.
#include <string_view>

#include "platform/ui/text/UiText.h"

namespace tw::ui {

enum class AttrResult {
  Ok,        // taken
  Unknown,   // no such attribute in this class or its bases
  Refused,   // known, but the value is not valid; the old value stays
};

template <class T>
struct AttrRow {
  const wchar_t* name;
  bool (*set)(T& target, std::wstring_view value);
};

// Looks the name up in the table and applies the row; Unknown when absent.
template <class T, size_t N>
AttrResult ApplyAttr(const AttrRow<T> (&table)[N], T& target, std::wstring_view name, std::wstring_view value) {
  for (const auto& row : table) {
    if (IEquals(name, row.name)) return row.set(target, value) ? AttrResult::Ok : AttrResult::Refused;
  }
  return AttrResult::Unknown;
}

}  // namespace tw::ui
