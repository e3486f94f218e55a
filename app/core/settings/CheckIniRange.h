#pragma once
// Clamping of a settings object's numeric fields after loading. Each row
// names a field by member pointer (its type is the row's value type); a
// value below the minimum or above the maximum takes the row's default,
// converted to the field's type (truncated toward zero for integers). A
// value inside the bounds, or a NaN, stays. The table ends at its End row.
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

namespace tw::core {

enum IniValueType : std::int32_t { Int32 = 0, Int64 = 1, Double = 2, Float = 3, End = 4 };

template <class T>
struct IniRangeRow {
  using Field = std::variant<std::monostate, std::int32_t T::*, std::int64_t T::*, double T::*, float T::*>;

  const wchar_t* key;  // documents the row only
  Field field;         // std::monostate marks the End row
  double defaultValue;
  double minValue;
  double maxValue;

  IniValueType type() const { return field.index() == 0 ? End : static_cast<IniValueType>(field.index() - 1); }
};

// The row that ends a table.
template <class T>
constexpr IniRangeRow<T> IniRangeEnd() {
  return {nullptr, {}, 0, 0, 0};
}

namespace detail {
// The default converted to an integer field, kept inside the field's range.
std::int64_t IniDefaultAsInteger(double value, std::int64_t low, std::int64_t high);
}  // namespace detail

template <class T>
void CheckIniRange(const IniRangeRow<T>* table, T* settings) {
  if (table == nullptr || settings == nullptr) return;
  for (const IniRangeRow<T>* row = table; row->type() != End; ++row) {
    std::visit(
        [&](auto member) {
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
            auto& value = settings->*member;
            using V = std::remove_reference_t<decltype(value)>;
            const double widened = static_cast<double>(value);
            if (!(row->minValue > widened || widened > row->maxValue)) return;
            if constexpr (std::is_integral_v<V>) {
              value = static_cast<V>(detail::IniDefaultAsInteger(row->defaultValue, std::numeric_limits<V>::min(),
                                                                 std::numeric_limits<V>::max()));
            } else {
              value = static_cast<V>(row->defaultValue);
            }
          }
        },
        row->field);
  }
}

}  // namespace tw::core
