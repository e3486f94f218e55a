// The filter description of the two-input mix: each input through its own
// volume, then amix.
#pragma once

#include <string>

namespace ae {

std::string MixDescription(float first_volume, float second_volume);

}  // namespace ae
