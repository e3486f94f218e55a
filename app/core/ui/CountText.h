#pragma once
// Count texts with a singular: the Chinese source texts do not change with
// the count, so the singular is a source text of its own in which the "%d"
// of a count of 1 is written as "1" ("成功1个文件"). The pack gives those it
// words differently; any other count, or a text the pack does not have,
// takes the "%d" text. Translated first, filled in afterwards.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tw::core {

// `key` holds one "%d" per count, in order (a few counts).
std::wstring FormatCounts(std::wstring_view key, std::initializer_list<int> counts);

}  // namespace tw::core
