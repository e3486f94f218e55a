#include "audioeffect/effects/mixing/MixDescription.h"

#include <charconv>

namespace ae {

namespace {

// Six decimals, in the C locale whatever the process's locale is.
std::string Fixed6(float value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 6);
  return std::string(text, end.ptr);
}

}  // namespace

std::string MixDescription(float first_volume, float second_volume) {
  return "[in0]volume=" + Fixed6(first_volume) + "[volume0];[in1]volume=" + Fixed6(second_volume) +
         "[volume1];[volume0][volume1]amix=inputs=2[out]";
}

}  // namespace ae
