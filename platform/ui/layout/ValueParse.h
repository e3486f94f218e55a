#pragma once
// The toolkit's rules for attribute values. Every parser answers nullopt for
// a value it refuses; the caller then keeps the old value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/paint/Scale.h"
#include "platform/ui/UiTypes.h"

namespace tw::ui {

// False for "0" and "false" (any case), true for anything else.
bool ParseBool(std::wstring_view text);
// Decimal with an optional sign, or "0x" hexadecimal; nothing else.
std::optional<int> ParseInt(std::wstring_view text);
std::optional<float> ParseFloat(std::wstring_view text);
// "#RGB", "#RRGGBB", "#RRGGBBAA", "rgb(r,g,b)", "rgba(r,g,b,a)".
// Named colours ("@color/name") are resolved by the caller's colour table.
std::optional<Color> ParseColorLiteral(std::wstring_view text);
// "12", "12dp", "12px", "12dip", "12sp", "-3.5dp".
std::optional<Dim> ParseDim(std::wstring_view text);
// One to four comma-separated lengths as left, top, right, bottom: one value
// for all four, two for horizontal and vertical.
std::optional<std::vector<Dim>> ParseDimRect(std::wstring_view text);

// An enumerated value, looked up without case in a name table.
template <class E>
struct EnumName {
  const wchar_t* name;
  E value;
};
template <class E, size_t N>
std::optional<E> ParseEnum(std::wstring_view text, const EnumName<E> (&table)[N]);

}  // namespace tw::ui

#include "platform/ui/text/UiText.h"

template <class E, size_t N>
std::optional<E> tw::ui::ParseEnum(std::wstring_view text, const EnumName<E> (&table)[N]) {
  auto t = TrimView(text);
  for (const auto& row : table) {
    if (IEquals(t, row.name)) return row.value;
  }
  return std::nullopt;
}
