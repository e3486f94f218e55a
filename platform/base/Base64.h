#pragma once
// Base64 with the standard alphabet. Encoding adds no line breaks; decoding
// tolerates CR and LF between groups and refuses anything else that is not
// Base64 (wrong characters, misplaced or missing padding).
#include <optional>
#include <string>
#include <string_view>

namespace tw {

std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace tw
