#pragma once
// Paths cross into the OS as UTF-8. A path that has no exact UTF-8 form (an
// unpaired surrogate, an embedded NUL) is refused rather than guessed, so an
// operation never lands on a name other than the one asked for.
#include <optional>
#include <string>
#include <string_view>

namespace tw::core {

std::optional<std::string> ToOsPath(std::wstring_view path);
// Names read back from the file system; bytes that are not UTF-8 become U+FFFD.
std::wstring FromOsPath(std::string_view path);

}  // namespace tw::core
