#pragma once
// The one formatter with Windows' wide-printf meaning: in a wide format text
// "%s" takes a wide string ("%S" and "%hs" a narrow one), "%I64d" and "%lld"
// take 64-bit integers. Numbers are always written in the C locale.
// Arguments are typed, so a mismatched argument never reads wild memory:
// a number given to "%s" prints as a number, a string given to "%d" as 0.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tw {

using FormatArg = std::variant<std::int64_t, std::uint64_t, double, std::wstring_view, std::string_view,
                               const void*>;

namespace detail {
template <class T>
FormatArg ToFormatArg(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_same_v<D, wchar_t> || std::is_same_v<D, char16_t> || std::is_same_v<D, char32_t>) {
    return static_cast<std::uint64_t>(value);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_integral_v<D>) {
    return static_cast<std::uint64_t>(value);
  } else if constexpr (std::is_enum_v<D>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_floating_point_v<D>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*> ||
                       std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    if (value == nullptr) return static_cast<const void*>(nullptr);
    if constexpr (std::is_convertible_v<D, std::wstring_view>) return std::wstring_view(value);
    else return std::string_view(value);
  } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
    return std::wstring_view(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string_view(value);
  } else if constexpr (std::is_pointer_v<D>) {
    return static_cast<const void*>(value);
  } else {
    static_assert(sizeof(T) == 0, "unsupported format argument");
  }
}
}  // namespace detail

// Formats with an explicit argument list; an invalid conversion or a missing
// argument makes the whole result nullopt-like: `ok` is set to false.
std::wstring FormatWideArgs(std::wstring_view format, std::span<const FormatArg> args, bool* ok = nullptr);

template <class... Args>
std::wstring FormatWide(std::wstring_view format, const Args&... args) {
  const FormatArg list[] = {detail::ToFormatArg(args)..., FormatArg(std::int64_t{0})};
  return FormatWideArgs(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace tw
