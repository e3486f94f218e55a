/*
 * Converts a row's double default for an integer field by truncating toward zero and clamping it
 * to the field's range; NaN gives 0.
 */
#include "app/core/settings/CheckIniRange.h"

#include <cmath>

namespace tw::core {

namespace detail {

std::int64_t IniDefaultAsInteger(double value, std::int64_t low, std::int64_t high) {
  const double truncated = std::trunc(value);
  if (std::isnan(truncated)) return 0;
  // For example, 3.9 gives 3 and -3.9 gives -3. The bounds are compared as doubles before any
  // cast, so 1e20 for an int32 field gives its maximum without an overflowing conversion.
  if (truncated <= static_cast<double>(low)) return low;
  if (truncated >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(truncated);
}

}  // namespace detail

}  // namespace tw::core
